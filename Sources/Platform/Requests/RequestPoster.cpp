#include "Platform/Requests/RequestPoster.hpp"

#include "Platform/Requests/SdBusLibrary.hpp"
#include "QuorvelShared/RequestContract.hpp"

namespace quorvel::RequestPoster {

namespace {

// The app answers at once; waiting longer would only hold up the caller.
constexpr std::uint64_t timeoutMicroseconds = 3'000'000;

bool call(std::string_view member, const std::string* argument)
{
    const SdBusLibrary* sd = SdBusLibrary::shared();
    sd_bus* bus = nullptr;
    if (!sd || sd->openUser(&bus) < 0)
        return false;
    std::string service(RequestBus::busName);
    std::string path(RequestBus::objectPath);
    std::string interface(RequestBus::interfaceName);
    std::string method(member);
    sd_bus_message* message = nullptr;
    bool built =
        sd->newMethodCall(bus, &message, service.c_str(), path.c_str(), interface.c_str(), method.c_str()) >= 0;
    // The app is never started by a request: only a running app is asked.
    built = built && sd->setAutoStart(message, 0) >= 0;
    if (built && argument)
        built = sd->append(message, "s", argument->c_str()) >= 0;
    bool delivered = false;
    if (built) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        delivered = sd->call(bus, message, timeoutMicroseconds, &error, nullptr) >= 0;
        sd->errorFree(&error);
    }
    sd->messageUnref(message);
    sd->flushCloseUnref(bus);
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
