#pragma once
// The team our programs were built by, and the caller requirement built from it. On Linux the team comes
// from the identity note stamped into our own executable; the requirement text keeps its code-requirement
// form as the one description of who may talk to whom, and the helper enforces it with its peer check.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::HelperSecurity {

// The team of the running program's identity note; absent for a build without one. Read anew at each call.
std::optional<std::string> ownTeamID();

// anchor apple generic and certificate leaf[subject.OU] = "<team>" and (identifier "<a>" or identifier "<b>")
std::string requirement(const std::vector<std::string_view>& identifiers, std::string_view teamID);

} // namespace quorvel::HelperSecurity
