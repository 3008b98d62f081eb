#pragma once
// The two requests other programs may send the running app, and the session-bus names they travel under.
// The app owns `busName` on the user's session bus and serves `interfaceName` at `objectPath`; the companion
// tool calls `QuitRequest::method` with the app's name as people see it, the shortcut command calls
// `ShortcutRequest::method` with nothing. Neither call quits anything: the app asks the person first, and
// answers every accepted or dropped request the same way, so a caller learns nothing about the app's state.
//
// The app serves only callers of the same user whose executable is one of `allowedCallers` inside the app's
// own bundle.

#include <array>
#include <filesystem>
#include <string_view>

namespace quorvel {

namespace RequestBus {
inline constexpr std::string_view busName = "app.quorvel.Quorvel";
inline constexpr std::string_view objectPath = "/app/quorvel/Requests";
inline constexpr std::string_view interfaceName = "app.quorvel.Requests";

// The callers' executables, relative to the bundle's "Contents" folder: the companion tool and the
// shortcut command.
inline constexpr std::array<std::string_view, 2> allowedCallers = {"Helpers/quorvel", "PlugIns/QuorvelIntents"};

// Whether `executable` is one of the allowed callers of the bundle whose "Contents" folder is `contents`.
inline bool isAllowedCaller(const std::filesystem::path& executable, const std::filesystem::path& contents)
{
    for (std::string_view relative : allowedCallers)
        if (executable == contents / relative)
            return true;
    return false;
}
} // namespace RequestBus

namespace QuitRequest {
// The request's name as people and logs know it.
inline constexpr std::string_view notification = "app.quorvel.askToQuit";
// The member the companion tool calls, with one string argument: the app's name as people see it.
inline constexpr std::string_view method = "AskToQuit";
inline constexpr std::string_view signature = "s";
// The settings Boolean that switches the MCP server, and with it these requests, on (off when missing).
inline constexpr std::string_view enabledKey = "integrations.mcp";
} // namespace QuitRequest

namespace ShortcutRequest {
inline constexpr std::string_view quitBusiest = "app.quorvel.shortcut.quitBusiest";
// The member the shortcut command calls, without arguments.
inline constexpr std::string_view method = "QuitBusiest";
inline constexpr std::string_view signature = "";
} // namespace ShortcutRequest

} // namespace quorvel
