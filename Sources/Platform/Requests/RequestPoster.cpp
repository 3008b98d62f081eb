#include "Platform/Requests/RequestPoster.hpp"

#include "QuorvelShared/RequestContract.hpp"

#include <systemd/sd-bus.h>

namespace quorvel::RequestPoster {

namespace {

// The app answers at once; waiting longer would only hold up the caller.
constexpr std::uint64_t timeoutMicroseconds = 3'000'000;

bool call(std::string_view member, const std::string* argument)
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return false;
    std::string service(RequestBus::busName);
    std::string path(RequestBus::objectPath);
    std::string interface(RequestBus::interfaceName);
    std::string method(member);
    sd_bus_message* message = nullptr;
    bool built = sd_bus_message_new_method_call(bus, &message, service.c_str(), path.c_str(), interface.c_str(),
                                                method.c_str()) >= 0;
    // The app is never started by a request: only a running app is asked.
    built = built && sd_bus_message_set_auto_start(message, 0) >= 0;
    if (built && argument)
        built = sd_bus_message_append(message, "s", argument->c_str()) >= 0;
    bool delivered = false;
    if (built) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        delivered = sd_bus_call(bus, message, timeoutMicroseconds, &error, nullptr) >= 0;
        sd_bus_error_free(&error);
    }
    sd_bus_message_unref(message);
    sd_bus_flush_close_unref(bus);
    return delivered;
}

} // namespace

bool askToQuit(const std::string& appName)
{
    return call(QuitRequest::method, &appName);
}

bool quitBusiest()
{
    return call(ShortcutRequest::method, nullptr);
}

} // namespace quorvel::RequestPoster
