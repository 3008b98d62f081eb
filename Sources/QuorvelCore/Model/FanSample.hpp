#pragma once
// One fan, speeds in revolutions per minute.

#include <optional>
#include <string>

namespace quorvel {

struct FanSample {
    double rpm = 0;
    double minRPM = 0;
    double maxRPM = 0;
    // The name its driver gives it ("CPU Fan"), when it gives one.
    std::optional<std::string> label = std::nullopt;

    // Where the speed lies between the lowest and highest speed, 0 to 1; 0 when the range is empty.
    double fraction() const
    {
        if (!(minRPM < maxRPM))
            return 0;
        double f = (rpm - minRPM) / (maxRPM - minRPM);
        return f < 0 ? 0 : (f > 1 ? 1 : f);
    }

    friend bool operator==(const FanSample&, const FanSample&) = default;
};

} // namespace quorvel
