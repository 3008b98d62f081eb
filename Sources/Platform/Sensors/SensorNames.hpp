#pragma once
// Translates hwmon chips and thermal zones into the sensor families the heat reader groups by name prefix:
// "pACC …" chip (CPU), "PMU tdev …" power circuitry, "NAND …" storage, "Battery …" battery; anything else
// keeps a plain name and only counts toward the hottest reading.

#include <string>
#include <string_view>

namespace quorvel::sensor_names {

// `chip` is the hwmon `name` file (e.g. "coretemp", "nvme"), `label` the tempN_label text or "tempN".
std::string forHwmon(std::string_view chip, std::string_view label);
// `type` is a thermal zone's `type` file (e.g. "x86_pkg_temp", "acpitz").
std::string forThermalZone(std::string_view type);

} // namespace quorvel::sensor_names
