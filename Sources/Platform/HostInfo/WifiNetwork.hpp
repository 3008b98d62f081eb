#pragma once
// The name of the Wi-Fi network this computer is on, as NetworkManager gives it to the user over the system
// bus: the access point's network name (SSID) of an active wireless connection, else that connection's own
// name. Outside text: plain, one line, bounded like the report's other details.

#include <optional>
#include <string>

namespace quorvel::WifiNetwork {

// Absent without NetworkManager, without an active Wi-Fi connection, or when it names nothing. Blocking (each
// call waits at most one second): called off the main thread. `busAddress` is for tests (a private bus); by
// default the system bus.
std::optional<std::string> currentName(const std::optional<std::string>& busAddress = std::nullopt);

} // namespace quorvel::WifiNetwork
