#include "QuorvelCore/Fixes/FixPoint.hpp"

namespace quorvel {

FixPoint FixPoint::of(const Snapshot& snapshot)
{
    FixPoint point;
    point.uptime = snapshot.uptime;
    point.macCPU = snapshot.system.cpu.total;
    for (const AppGroup& group : snapshot.apps)
        if (group.cpuShare >= 0.5)
            // Two copies of one app share an id; their shares add up, as both are that app.
            point.shares[group.id] += group.cpuShare;
    const HeatSample& heat = snapshot.system.heat;
    point.temperature = heat.cpuCelsius;
    if (auto fan = heat.fastestFan())
        point.fanRPM = fan->rpm;
    point.watts = heat.systemWatts;
    const std::optional<BatterySample>& battery = snapshot.system.battery;
    if (battery && battery->onBattery && battery->minutesToEmpty)
        point.batteryMinutes = static_cast<double>(*battery->minutesToEmpty);
    return point;
}

} // namespace quorvel
