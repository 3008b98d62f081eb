/*
 * Builds the arguments for one systemctl run with a time limit and reduces its outcome to true or
 * false.
 */
#include "Platform/Systemd/Systemctl.hpp"

#include "Platform/Process/ChildProcess.hpp"
#include "Platform/Systemd/UnitDomain.hpp"

namespace quorvel {

bool Systemctl::setEnabled(bool enabled, const std::string& unit, bool userUnit) const
{
    if (!isValidUnitName(unit))
        return false;
    ChildProcess::Options options;
    options.path = path_;
    // Must come before "--", after which systemctl would take it for a unit name.
    if (userUnit)
        options.arguments.push_back("--user");
    options.arguments.push_back(enabled ? "enable" : "disable");
    options.arguments.push_back("--");
    options.arguments.push_back(unit);
    options.timeoutSeconds = timeoutSeconds_;
    return ChildProcess::run(options).succeeded();
}

} // namespace quorvel
