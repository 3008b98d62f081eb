#pragma once
// One container as the container engine lists it.

#include <string>
#include <vector>

namespace quorvel {

struct DockerContainer {
    // Full length.
    std::string id;
    // The first name without "/" at either end; the first 12 characters of the id when it has none.
    std::string name;
    std::string image;
    // As the engine writes it, such as running or exited.
    std::string state;
    // Distinct published ports, ascending.
    std::vector<int> ports;

    friend bool operator==(const DockerContainer&, const DockerContainer&) = default;
};

} // namespace quorvel
