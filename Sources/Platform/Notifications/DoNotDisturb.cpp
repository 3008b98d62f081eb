/*
 * Answers whether notifications are held back by asking two sources in turn. read tries the
 * notification server's property over a fresh session bus connection and runs the gsettings tool
 * only when that gives no answer; isOn reduces the result to a yes or no. Nothing is cached
 * between calls.
 */
#include "Platform/Notifications/DoNotDisturb.hpp"

#include "Platform/Process/ChildProcess.hpp"

#include <systemd/sd-bus.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace quorvel::DoNotDisturb {

namespace {

std::optional<bool> serverInhibited()
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return std::nullopt;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // sd-bus writes a boolean property into an int, so a bool here would be too small.
    int inhibited = 0;
    int result = sd_bus_get_property_trivial(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                             "org.freedesktop.Notifications", "Inhibited", &error, 'b', &inhibited);
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    if (result < 0)
        return std::nullopt;
    return inhibited != 0;
}

std::optional<bool> gnomeBannersOff()
{
    const char* tool = "/usr/bin/gsettings";
    if (!std::filesystem::exists(tool))
        return std::nullopt;
    auto result = ChildProcess::run({tool, {"get", "org.gnome.desktop.notifications", "show-banners"}, 1.0, 4096});
    if (!result.succeeded())
        return std::nullopt;
    std::string_view output = result.output;
    // The setting has the opposite sense: banners switched off means do not disturb is on. Only
    // the start is compared, since the tool ends its output with a newline.
    if (output.starts_with("false"))
        return true;
    if (output.starts_with("true"))
        return false;
    return std::nullopt;
}

} // namespace

State read()
{
    std::optional<bool> on = serverInhibited();
    // A server that answers "not inhibited" settles the matter; the setting is then not consulted.
    if (!on)
        on = gnomeBannersOff();
    if (!on)
        return State::unreadable;
    return *on ? State::on : State::off;
}

bool isOn()
{
    return read() == State::on;
}

} // namespace quorvel::DoNotDisturb
