// QuorvelIntents: the shortcut actions as a command. It prints the action's dialog; the two questions also
// print nothing else, so the text can be handed on to another program.
//
//   QuorvelIntents get-mac-status | get-battery-report | quit-busiest-app
//
// The shared group comes from the information property list beside the program (key "QuorvelAppGroup").

#include "IntentActions.hpp"

#include "Platform/Bundles/PlistDictionary.hpp"
#include "Platform/Requests/RequestPoster.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelCore/Localization/LinuxEnglish.hpp"
#include "QuorvelShared/HelperSecurity.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelWidgetShared/SharedFolder.hpp"

#include <cstdio>
#include <ctime>
#include <string>

using namespace quorvel;

namespace {

constexpr const char* infoFile = "QuorvelIntents.plist";

// The snapshot in the folder of the group our property list names; absent for any failure.
std::optional<WidgetSnapshot> currentSnapshot()
{
    std::optional<std::filesystem::path> self = Identifiers::ownExecutable();
    if (!self)
        return std::nullopt;
    std::optional<std::string> bytes = AtomicFile::read(self->parent_path() / infoFile, 1 << 20);
    if (!bytes)
        return std::nullopt;
    PlistPointer info = plistDictionary(*bytes);
    std::optional<std::string> group = info ? plistText(info.get(), "QuorvelAppGroup") : std::nullopt;
    if (!group)
        return std::nullopt;
    std::optional<std::filesystem::path> folder =
        SharedFolder::container(*group, HelperSecurity::ownTeamID());
    if (!folder)
        return std::nullopt;
    return WidgetSnapshot::read(*folder);
}

double now()
{
    timespec time{};
    clock_gettime(CLOCK_REALTIME, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    LinuxEnglish::use();
    std::string action = argc == 2 ? argv[1] : "";
    IntentActions::Result result;
    if (action == "get-mac-status")
        result = IntentActions::getMacStatus(currentSnapshot(), now());
    else if (action == "get-battery-report")
        result = IntentActions::getBatteryReport(currentSnapshot(), now());
    else if (action == "quit-busiest-app")
        result = IntentActions::quitBusiestApp(currentSnapshot(), now(), RequestPoster::quitBusiest);
    else {
        std::fputs("usage: QuorvelIntents get-mac-status | get-battery-report | quit-busiest-app\n", stderr);
        return 2;
    }
    std::fputs((result.dialog + "\n").c_str(), stdout);
    return 0;
}
