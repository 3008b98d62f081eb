/*
 * Reads the team from the running program's identity note and joins it with program identifiers
 * into one requirement text.
 */
#include "QuorvelShared/HelperSecurity.hpp"

#include "QuorvelShared/IdentityNote.hpp"

namespace quorvel::HelperSecurity {

std::optional<std::string> ownTeamID()
{
    if (std::optional<IdentityNote> note = IdentityNote::own())
        return note->team;
    return std::nullopt;
}

std::string requirement(const std::vector<std::string_view>& identifiers, std::string_view teamID)
{
    std::string clauses;
    for (std::string_view identifier : identifiers) {
        // Every clause but the first gets the separator, so a and b become identifier "a" or
        // identifier "b".
        if (!clauses.empty())
            clauses += " or ";
        clauses += "identifier \"";
        clauses += identifier;
        clauses += "\"";
    }
    return "anchor apple generic and certificate leaf[subject.OU] = \"" + std::string(teamID) + "\" and (" +
           clauses + ")";
}

} // namespace quorvel::HelperSecurity
