#pragma once
// The machine's thermal state 0…3 (nominal, fair, serious, critical) from the thermal zones' trip points:
// at or above a critical trip 3, a hot trip 2, a passive trip (or a CPU cooling device throttling) 1.
// 0 on machines without thermal zones.

#include <string>

namespace quorvel {

int readThermalState(const std::string& root = "/");

// Some thermal zone reports a temperature: the state above is a reading, not the default of a machine that
// has no zones.
bool hasThermalZones(const std::string& root = "/");

} // namespace quorvel
