#pragma once
// One named temperature of a part of the machine.

#include <string>

namespace quorvel {

struct SensorPart {
    std::string name;
    double celsius = 0;

    const std::string& id() const { return name; }

    friend bool operator==(const SensorPart&, const SensorPart&) = default;
};

} // namespace quorvel
