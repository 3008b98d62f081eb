/*
 * Reads the computer's name from the system bus or the kernel, and the system version and serial
 * number from files below a given root. Text from each source passes through one cleaning step
 * that makes it a single bounded line and turns blank text into an absent value. The callers rely
 * on that absence to move on to their next source: the static host name after the pretty one, the
 * second os-release file after the first. The system version alone has a fixed last answer.
 */
#include "Platform/HostInfo/HostInfo.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <array>
#include <climits>
#include <unistd.h>

namespace quorvel::HostInfo {

namespace {

constexpr std::size_t maxFile = 64 * 1024;

std::string under(const std::string& root, const char* path)
{
    // The paths passed in begin with a slash, so the root "/" is dropped to avoid a double one.
    return (root == "/" ? std::string() : root) + path;
}

// Plain one-line text of at most maxLength bytes: control characters dropped, white space trimmed.
std::optional<std::string> cleaned(std::string_view text)
{
    std::string out;
    // Compared as unsigned, so the bytes of non-ASCII UTF-8 characters, 0x80 and up, are kept.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out.push_back(c);
    std::string_view trimmed = TextParsing::trimmed(out);
    if (trimmed.empty())
        return std::nullopt;
    std::string kept(trimmed.substr(0, maxLength));
    if (trimmed.size() > maxLength) {
        // Cut back to a whole character: drop a last sequence that the cut left short.
        std::size_t start = kept.size();
        // Steps back over UTF-8 continuation bytes to the lead byte, whose value gives the length.
        // With 119 ASCII bytes and then a two-byte character, the cut keeps only its lead byte, 1
        // is less than 2, and 119 bytes remain.
        while (start > 0 && (static_cast<unsigned char>(kept[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0) {
            const auto lead = static_cast<unsigned char>(kept[start - 1]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (kept.size() - (start - 1) < length)
                kept.resize(start - 1);
        }
    }
    return kept;
}

// An os-release value: quotes removed and shell-style backslash escapes undone.
std::string unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        out.push_back(value[i]);
    }
    return out;
}

std::optional<std::string> hostnamedProperty(sd_bus* bus, const char* property)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    char* value = nullptr;
    int got = sd_bus_get_property_string(bus, "org.freedesktop.hostname1", "/org/freedesktop/hostname1",
                                         "org.freedesktop.hostname1", property, &error, &value);
    std::optional<std::string> text;
    if (got >= 0 && value)
        text = cleaned(value);
    free(value);
    sd_bus_error_free(&error);
    return text;
}

} // namespace

std::optional<std::string> computerName()
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) >= 0) {
        // In microseconds, and applied to each of the two calls separately.
        sd_bus_set_method_call_timeout(bus, 1'000'000);
        std::optional<std::string> name = hostnamedProperty(bus, "PrettyHostname");
        if (!name)
            name = hostnamedProperty(bus, "StaticHostname");
        sd_bus_flush_close_unref(bus);
        if (name)
            return name;
    }
    // One byte is held back and stays zero, since gethostname may leave a cut name unterminated.
    std::array<char, HOST_NAME_MAX + 1> buffer{};
    if (gethostname(buffer.data(), buffer.size() - 1) != 0)
        return std::nullopt;
    return cleaned(buffer.data());
}

std::optional<std::string> parseOsRelease(std::string_view text)
{
    std::optional<std::string> pretty, name, version;
    for (std::string_view rest = text; !rest.empty();) {
        std::string_view line = TextParsing::trimmed(TextParsing::takeLine(rest));
        auto equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, equals);
        std::string value = unquoted(line.substr(equals + 1));
        // A repeated key replaces the earlier value, even with an absent one.
        if (key == "PRETTY_NAME")
            pretty = cleaned(value);
        else if (key == "NAME")
            name = cleaned(value);
        else if (key == "VERSION_ID")
            version = cleaned(value);
    }
    if (pretty)
        return pretty;
    // Cleaned again because two values of 120 bytes and the space make 241.
    if (name && version)
        return cleaned(*name + " " + *version);
    return name;
}

std::string systemVersion(const std::string& root)
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"})
        if (auto text = sysfile::read(under(root, path), maxFile))
            if (auto version = parseOsRelease(*text))
                return *version;
    return "Linux";
}

std::optional<std::string> serialNumber(const std::string& root)
{
    auto text = sysfile::read(under(root, "/sys/class/dmi/id/product_serial"), 4096);
    if (!text)
        return std::nullopt;
    std::optional<std::string> serial = cleaned(*text);
    static const std::array<std::string_view, 6> placeholders = {
        "To Be Filled By O.E.M.", "Default string", "System Serial Number", "Not Specified", "None", "0"};
    // The whole text has to match, so "0" is rejected but "0123" is kept.
    if (serial && std::find(placeholders.begin(), placeholders.end(), *serial) != placeholders.end())
        return std::nullopt;
    return serial;
}

} // namespace quorvel::HostInfo
