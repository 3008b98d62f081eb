#pragma once
// Shows notifications through the session's notification server (org.freedesktop.Notifications). Texts are
// plain: when the server reads markup in bodies, "&", "<" and ">" are escaped so a process name can never
// turn into a link or an image. Calls block for at most a couple of seconds; callers keep them off the
// main thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

class DesktopNotifications {
public:
    struct Notice {
        std::string title;
        std::string body;
        // Low urgency instead of normal: shown without interrupting.
        bool passive = false;
        // Carried in the hint "x-quorvel-alert" so a click can be traced back to the alert.
        std::string eventID;
    };
    using LogSink = std::function<void(const std::string& line)>;

    // The application name shown by the server.
    static constexpr std::string_view appName = "Quorvel";
    static constexpr std::string_view eventHint = "x-quorvel-alert";

    explicit DesktopNotifications(LogSink log = {});

    // Sends `notice` on the user's session bus. False when no bus or no server answers; the first such
    // failure of the run is logged in one line.
    bool send(const Notice& notice);

    // Whether the server advertises "body-markup"; absent when it cannot be asked.
    std::optional<bool> bodyMarkup();

    // `text` with "&", "<" and ">" written as entities.
    static std::string escaped(std::string_view text);

private:
    void logOnce(const std::string& line);

    LogSink log_;
    bool logged_ = false;
};

} // namespace quorvel
