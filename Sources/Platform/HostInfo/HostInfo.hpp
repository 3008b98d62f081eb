#pragma once
// This computer as a report names it: the name people gave it, the system's name and version, and the
// serial number. Every reader takes a file-system root so tests read fixture trees; each answer is bounded
// (outside text, shown to people) and absent when the machine does not say.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::HostInfo {

// The longest name, version or serial number taken from the machine.
inline constexpr std::size_t maxLength = 120;

// The computer's name: hostnamed's pretty host name, else its static host name (system bus, at most one
// second), else the kernel's host name. Blocking: called off the main thread.
std::optional<std::string> computerName();

// The system's name and version from os-release ("Debian GNU/Linux 12 (bookworm)"): PRETTY_NAME, else NAME and
// VERSION_ID; "Linux" when neither file says. Reads `root`/etc/os-release, else `root`/usr/lib/os-release.
std::string systemVersion(const std::string& root = "/");
// The same from the text of one os-release file; absent when it names nothing.
std::optional<std::string> parseOsRelease(std::string_view text);

// The firmware's serial number (`root`/sys/class/dmi/id/product_serial, readable by root only on most
// machines); absent when unreadable, empty or one of the placeholders firmware ships ("To Be Filled By
// O.E.M.").
std::optional<std::string> serialNumber(const std::string& root = "/");

} // namespace quorvel::HostInfo
