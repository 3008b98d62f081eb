// Sections of the hardware readers: heat, battery, gpu, graphics, sleepHolds.

#include "Platform/PowerHolds/PowerHolds.hpp"
#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelCore/Readers/AssertionsReader.hpp"
#include "QuorvelCore/Readers/BatteryReader.hpp"
#include "QuorvelCore/Readers/GPUReader.hpp"
#include "QuorvelCore/Readers/GraphicsInfo.hpp"
#include "QuorvelCore/Readers/HeatReader.hpp"
#include "Section.hpp"

#include <algorithm>

namespace quorvel::devtool {
namespace {

// Takes a single reading below the context's root.
json::Value heat(Context& context)
{
    HeatReader reader(*context.flags, context.root);
    HeatSample sample = reader.read();
    json::Value fans = json::Value::array();
    // With no fans the array stays empty, and the key is still written.
    for (const FanSample& fan : sample.fans)
        fans.push_back(
            {{"rpm", number(fan.rpm)}, {"minRPM", number(fan.minRPM)}, {"maxRPM", number(fan.maxRPM)}});
    json::Value parts = json::Value::array();
    for (const SensorPart& part : sample.parts)
        parts.push_back({{"name", part.name}, {"celsius", number(part.celsius)}});
    // The thermal state is written as the number behind its enum value, so reordering that enum
    // would change this output.
    return {{"thermal", static_cast<int>(sample.thermal)},
            {"cpuCelsius", optionalNumber(sample.cpuCelsius)},
            {"sensorCount", sample.sensorCount},
            {"fans", fans},
            {"systemWatts", optionalNumber(sample.systemWatts)},
            {"parts", parts}};
}

// The whole section is null when the reader returns no sample, which sets a missing battery
// reading apart from one with some values unknown.
json::Value battery(Context& context)
{
    std::optional<BatterySample> sample = BatteryReader::read(context.root);
    if (!sample)
        return nullptr;
    return {{"percent", number(sample->percent)},
            {"isCharging", sample->isCharging},
            {"onBattery", sample->onBattery},
            {"isFull", sample->isFull},
            {"minutesToEmpty", optionalNumber(sample->minutesToEmpty)},
            {"minutesToFull", optionalNumber(sample->minutesToFull)},
            {"cycles", optionalNumber(sample->cycles)},
            {"healthPercent", optionalNumber(sample->healthPercent)}};
}

// Keeps one reader alive from first() to read(), so the reported figures come from its second
// reading.
class GPUSection final : public Section {
public:
    // Must run before read(), which uses the reader without checking that it exists. The result of
    // this reading is dropped; the call is made for what it leaves in the reader.
    void first(Context& context) override
    {
        reader_ = std::make_unique<GPUReader>(*context.flags, context.root, *context.clock);
        reader_->read();
    }
    json::Value read(Context& context) override
    {
        // The root is asked for again because it may differ from the one the reader was made with,
        // so a tree can offer a later state for the second reading.
        reader_->setRoot(context.currentRoot());
        auto [sample, shares] = reader_->read();
        // Sorted by pid so that equal readings print alike, whatever order the shares came in:
        // pids 812 and 40 are listed as 40, 812.
        std::vector<std::pair<std::int32_t, double>> sorted(shares.begin(), shares.end());
        std::sort(sorted.begin(), sorted.end());
        json::Value byProcess = json::Value::array();
        for (const auto& [pid, percent] : sorted)
            byProcess.push_back({{"pid", pid}, {"percent", number(percent)}});
        // The shares and the machine-wide sample are independent here: without a sample its key is
        // null, and the shares found are still listed.
        json::Value result = {{"shares", byProcess}};
        result["sample"] = sample ? json::Value{{"percent", number(sample->percent)},
                                                {"memoryBytes", optionalNumber(sample->memoryBytes)}}
                                  : json::Value(nullptr);
        return result;
    }

private:
    std::unique_ptr<GPUReader> reader_;
};

// Users of the neural engine are given as bare pids, in the order the reader returns them.
json::Value graphics(Context& context)
{
    json::Value users = json::Value::array();
    for (std::int32_t pid : GraphicsInfo::neuralEngineUsers(*context.flags, context.root))
        users.push_back(pid);
    return {{"gpuCores", optionalNumber(GraphicsInfo::gpuCores(context.root))},
            {"hasNeuralEngine", GraphicsInfo::hasNeuralEngine(context.root)},
            {"neuralEngineUsers", users}};
}

// Lists what keeps the machine awake. The live machine is asked through logind; a tree answers
// from a saved ListInhibitors reply, so both go through the same reader.
json::Value sleepHolds(Context& context)
{
    std::unique_ptr<PowerHolds> source;
    if (context.live)
        source = std::make_unique<LogindPowerHolds>();
    else
        source = std::make_unique<FakePowerHolds>(
            sysfile::join(context.root, "dbus/org.freedesktop.login1/ListInhibitors.json"));
    // Asked separately because an empty list has two meanings: `sourceReadable` true with no holds
    // means nothing holds the machine awake, false means the source gave no list.
    bool readable = source->list().has_value();
    json::Value holds = json::Value::array();
    for (const AssertionsReader::Hold& hold : AssertionsReader::read(*source))
        holds.push_back({{"pid", hold.pid}, {"type", hold.type}, {"reason", hold.reason}});
    return {{"sourceReadable", readable}, {"holds", holds}};
}

// These objects register their sections while they are constructed, before main uses them, so no
// code here calls them by name. The text is the section's name, and the lambda builds a new
// section on demand. Only gpu needs a class of its own, because it reads twice; the rest are plain
// functions wrapped by oneShot.
SectionRegistration heatSection("heat", [] { return oneShot(heat); });
SectionRegistration batterySection("battery", [] { return oneShot(battery); });
SectionRegistration gpuSection("gpu", [] { return std::make_unique<GPUSection>(); });
SectionRegistration graphicsSection("graphics", [] { return oneShot(graphics); });
SectionRegistration sleepHoldsSection("sleepHolds", [] { return oneShot(sleepHolds); });

} // namespace
} // namespace quorvel::devtool
