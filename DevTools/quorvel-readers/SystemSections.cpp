// Sections of the machine-wide readers: machine, cpu, memory, disk, network.

#include "QuorvelCore/Readers/CPUReader.hpp"
#include "QuorvelCore/Readers/CoreReader.hpp"
#include "QuorvelCore/Readers/DiskReader.hpp"
#include "QuorvelCore/Readers/MachineInfo.hpp"
#include "QuorvelCore/Readers/MemoryReader.hpp"
#include "QuorvelCore/Readers/NetworkReader.hpp"
#include "Section.hpp"

namespace quorvel::devtool {
namespace {

// This reads context.root rather than currentRoot(), so a --later tree does not change the
// machine's description.
json::Value machine(Context& context)
{
    MachineInfo info = MachineInfo::read(context.root);
    return {{"modelName", info.modelName},
            {"chip", info.chip},
            {"memoryBytes", info.memoryBytes},
            {"memoryGB", info.memoryGB()},
            {"coreCount", info.coreCount},
            {"performanceCores", info.performanceCores},
            {"efficiencyCores", info.efficiencyCores},
            {"hasBattery", info.hasBattery},
            {"detailLine", info.detailLine()}};
}

// The two readers are members so that they live across both phases: the readings in first() are
// the baseline, and those in read() give the rates since then.
class CPUSection final : public Section {
public:
    void first(Context& context) override
    {
        // The root must be set before the first reading, or the baseline would come from a
        // different tree. The results are dropped because just the readers' stored state matters
        // here.
        cpu_.setRoot(context.root);
        cores_.setRoot(context.root);
        cpu_.read();
        cores_.read();
    }
    json::Value read(Context& context) override
    {
        // By now context.second is true, so currentRoot() gives the --later tree, or the first
        // tree again when none was named.
        cpu_.setRoot(context.currentRoot());
        cores_.setRoot(context.currentRoot());
        CPUSample sample = cpu_.read();
        json::Value perCore = json::Value::array();
        for (double percent : cores_.read())
            perCore.push_back(number(percent));
        // The failure flag is asked after the second cpu_.read(), so it describes that reading and
        // not the baseline.
        return {{"total", number(sample.total)},
                {"user", number(sample.user)},
                {"system", number(sample.system)},
                {"load1", number(sample.load1)},
                {"perCore", perCore},
                {"readFailed", cpu_.lastReadFailed()}};
    }

private:
    CPUReader cpu_;
    CoreReader cores_;
};

const char* pressureText(MemoryPressure pressure)
{
    switch (pressure) {
    case MemoryPressure::warning:
        return "warning";
    case MemoryPressure::critical:
        return "critical";
    // Any value other than warning or critical is reported as normal, including one added to the
    // enum later.
    default:
        return "normal";
    }
}

json::Value memory(Context& context)
{
    std::optional<MemorySample> sample = MemoryReader::readChecked(context.root);
    // On failure the object holds readFailed alone; on success that key is absent, so a consumer
    // should test for its presence.
    if (!sample)
        return {{"readFailed", true}};
    return {{"total", sample->total},
            {"used", sample->used},
            {"app", sample->app},
            {"wired", sample->wired},
            {"compressed", sample->compressed},
            {"cached", sample->cached},
            {"free", sample->free},
            {"swapUsed", sample->swapUsed},
            {"pressure", pressureText(sample->pressure)}};
}

json::Value disk(Context& context)
{
    // On the running machine the reader picks the data volume; for a fixture the root is used as
    // the path, so the numbers are those of the volume that holds the fixture.
    std::string path = context.live ? DiskReader::dataVolumePath() : context.root;
    std::optional<DiskSample> sample = DiskReader::read(path);
    // A failed reading makes the whole section null, unlike memory, which returns an object.
    if (!sample)
        return nullptr;
    return {{"volumeOf", path}, {"total", sample->total}, {"free", sample->free}};
}

class NetworkSection final : public Section {
public:
    explicit NetworkSection() = default;
    void first(Context& context) override
    {
        // The reader needs the clock, which is known just once a context exists, so it is created
        // here. read() uses reader_ unchecked and relies on first() having run.
        reader_ = std::make_unique<NetworkReader>(*context.clock);
        reader_->read();
    }
    json::Value read(Context& context) override
    {
        std::optional<NetworkSample> sample = reader_->read();
        json::Value interfaces = json::Value::array();
        // A failed interface listing is treated as an empty one, so the output shows an empty
        // array in both cases.
        for (const InterfaceCounters& counters :
             NetworkReader::readInterfaces().value_or(std::vector<InterfaceCounters>{}))
            interfaces.push_back(
                {{"name", counters.name}, {"bytesIn", counters.bytesIn}, {"bytesOut", counters.bytesOut}});
        json::Value result = {{"interfaces", interfaces}};
        // The key is present either way; null means the reader gave no rate.
        result["sample"] =
            sample ? json::Value{{"inBps", number(sample->inBps)}, {"outBps", number(sample->outBps)}}
                   : json::Value(nullptr);
        return result;
    }

private:
    std::unique_ptr<NetworkReader> reader_;
};

// The order here does not affect the output, since main sorts the registrations by name.
SectionRegistration machineSection("machine", [] { return oneShot(machine); });
SectionRegistration cpuSection("cpu", [] { return std::make_unique<CPUSection>(); });
SectionRegistration memorySection("memory", [] { return oneShot(memory); });
SectionRegistration diskSection("disk", [] { return oneShot(disk); });
SectionRegistration networkSection("network", [] { return std::make_unique<NetworkSection>(); });

} // namespace
} // namespace quorvel::devtool
