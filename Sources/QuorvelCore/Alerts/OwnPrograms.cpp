#include "QuorvelCore/Alerts/OwnPrograms.hpp"

#include "QuorvelShared/Identifiers.hpp"

namespace quorvel {

OwnPrograms OwnPrograms::inBundle(const std::filesystem::path& contents)
{
    OwnPrograms own;
    if (contents.empty())
        return own;
    for (const char* program : {"MacOS/Quorvel", "MacOS/QuorvelHelper", "Helpers/quorvel",
                                "PlugIns/QuorvelWidgets", "PlugIns/QuorvelIntents"})
        own.paths.insert((contents / program).lexically_normal().string());
    return own;
}

bool OwnPrograms::runs(std::string_view executable) const
{
    return paths.contains(std::string(executable));
}

bool OwnPrograms::starts(const StartupItem& item) const
{
    // The login entry is "<bundle id>.desktop"; the helper's units are "<helper id>.socket", "….service" and
    // "<helper id>-recover.service".
    const bool ownLabel = item.label == Identifiers::appBundleID ||
                          item.label.starts_with(std::string(Identifiers::helperIdentifier) + ".") ||
                          item.label.starts_with(std::string(Identifiers::helperIdentifier) + "-");
    if (!ownLabel)
        return false;
    // The helper's socket unit starts nothing itself: its service, checked on its own, does.
    if (!item.programPath)
        return item.label.ends_with(".socket");
    return runs(*item.programPath);
}

} // namespace quorvel
