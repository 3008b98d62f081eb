/*
 * Shows a file by asking the file manager over the session bus and falls back to opening the
 * parent folder if that call fails. The path is first made absolute and encoded byte by byte into
 * a URI, since the service takes URIs rather than paths. Each request opens its own bus connection
 * and closes it before returning.
 */
#include "Platform/FileManager/FileManagerRevealer.hpp"

#include <systemd/sd-bus.h>

#include <memory>

namespace quorvel {

namespace {

constexpr std::uint64_t callTimeoutMicroseconds = 2'000'000;

struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};

bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

} // namespace

FileManagerRevealer::FileManagerRevealer(std::function<bool(const std::filesystem::path&)> openFolder)
    : openFolder_(std::move(openFolder))
{
}

bool FileManagerRevealer::reveal(const std::filesystem::path& path)
{
    if (showItems(fileURI(path)))
        return true;
    const std::filesystem::path parent = std::filesystem::absolute(path).parent_path();
    return openFolder_ && openFolder_(parent);
}

std::string FileManagerRevealer::fileURI(const std::filesystem::path& path)
{
    static const char* const hex = "0123456789ABCDEF";
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    std::string uri = "file://";
    for (unsigned char c : absolute) {
        if (unreserved(c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    return uri;
}

bool FileManagerRevealer::showItems(const std::string& uri)
{
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0)
        return false;
    std::unique_ptr<sd_bus, BusCloser> bus(raw);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    sd_bus_message* call = nullptr;
    int result = sd_bus_message_new_method_call(bus.get(), &call, service, objectPath, interface, "ShowItems");
    // The 1 is the array's length, so one URI follows it, then the separate string argument.
    if (result >= 0)
        result = sd_bus_message_append(call, "ass", 1, uri.c_str(), "");
    if (result >= 0)
        result = sd_bus_call(bus.get(), call, callTimeoutMicroseconds, &error, &reply);
    // These run after a failed step too; sd-bus accepts null for a message that was never created.
    sd_bus_message_unref(call);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return result >= 0;
}

} // namespace quorvel
