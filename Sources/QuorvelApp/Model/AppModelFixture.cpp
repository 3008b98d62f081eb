/*
 * Builds a working AppModel from a JSON description, so the screens can be shown with fixed data
 * instead of readings from the machine. Small decoders turn each JSON object into a model type,
 * and a missing key mostly becomes a default or an empty optional. load() reads and parses the
 * file, then the constructor fills the services with canned answers, creates the model from them,
 * and only then loads the decoded state. The fixture owns the settings, main queue, clock and
 * volume taps whose raw pointers the services carry, so it has to outlive every use of its model.
 */
#include "QuorvelApp/Model/AppModelFixture.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "Platform/Bluetooth/BluetoothRegistry.hpp"
#include "Platform/Sound/AudioServer.hpp"
#include "QuorvelCore/Devices/AppVolume/AppVolumeTap.hpp"
#include "QuorvelCore/Devices/BluetoothReader.hpp"
#include "QuorvelCore/Devices/SoundReader.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace quorvel {

namespace {

using json::Value;

// For fields where a missing reading may pass as the fallback. Fields that must tell "not
// measured" from 0 call json::number directly and keep the optional.
double number(const Value& object, std::string_view key, double fallback = 0)
{
    return json::number(object, key).value_or(fallback);
}

std::string text(const Value& object, std::string_view key)
{
    return json::string(object, key).value_or("");
}

// The caller names the integer type, so byte counts are read as 64-bit values and process IDs as
// 32-bit ones.
template <class Int> Int integer(const Value& object, std::string_view key, Int fallback = 0)
{
    return json::integer<Int>(object, key).value_or(fallback);
}

// Lets nested reads be written without checks: a missing member gives an empty object, whose own
// keys then read as missing too. A member that is present is returned whatever its type, so an
// explicit null reaches the caller as null.
const Value& child(const Value& object, std::string_view key)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const Value empty = Value::object();
    const Value* found = json::member(object, key);
    return found ? *found : empty;
}

// The accessories of a fixture's "bluetooth" object: {"<service class>": [ {dictionary}, ... ], ...}.
class FixtureBluetooth final : public BluetoothRegistry {
public:
    explicit FixtureBluetooth(Value object) : object_(std::move(object)) {}
    // Gives copies of the entries listed under the class, in file order. A class that is missing
    // or isn't an array gives an empty list, the same as having no such accessory.
    std::vector<Value> services(std::string_view serviceClass) const override
    {
        std::vector<Value> found;
        const Value* list = json::member(object_, serviceClass);
        if (list && list->is_array())
            for (const Value& element : *list)
                found.push_back(element);
        return found;
    }

private:
    Value object_;
};

// Per-app volume taps that change nothing: each takes its gain and counts as heard.
class QuietTap final : public AppVolumeTap {
public:
    // Keeps the processes and the output it was made for, because the accessors below return
    // references to them.
    QuietTap(std::vector<std::uint32_t> processes, std::string output) : processes_(std::move(processes)), output_(std::move(output)) {}
    const std::vector<std::uint32_t>& processes() const override { return processes_; }
    const std::string& outputUID() const override { return output_; }
    void setGain(float) override {}
    // Always true, so a mixer that asks whether a tap has heard sound gets a yes without any sound
    // being played.
    bool hasHeardSound() const override { return true; }
    void stop() override {}

private:
    std::vector<std::uint32_t> processes_;
    std::string output_;
};

} // namespace

// A nested class of the fixture has to be defined in the namespace that encloses it, which is why
// the unnamed namespace closes above and opens again below.
class AppModelFixture::QuietTaps final : public AppVolumeTapMaker {
public:
    // Every request succeeds: the failure argument is left untouched, and the requested gain is
    // ignored because QuietTap has nothing to apply it to.
    std::unique_ptr<AppVolumeTap> make(const std::vector<std::uint32_t>& processes, const std::string& output, int,
                                       float, AppVolumeTap::Failure&) override
    {
        return std::make_unique<QuietTap>(processes, output);
    }
};

namespace {

// Returns pointers into `object`, not copies, so the value passed in must stay alive and unchanged
// while the list is used. A missing key or a value that isn't an array gives an empty list, so
// callers can loop without checking.
std::vector<const Value*> elements(const Value& object, std::string_view key)
{
    std::vector<const Value*> list;
    const Value* found = json::member(object, key);
    if (found && found->is_array())
        for (const Value& element : *found)
            list.push_back(&element);
    return list;
}

// Looks an enum up by its stored name. A missing key gives an empty optional, so each caller picks
// its own default with value_or or keeps the field empty.
template <class Enum> std::optional<Enum> raw(const Value& object, std::string_view key)
{
    auto name = json::string(object, key);
    return name ? fromRaw<Enum>(*name) : std::nullopt;
}

// A fixture's "completeness": any of the four states by name; anything else reads as estimates for others.
Completeness completeness(const std::string& name)
{
    if (name == "full")
        return Completeness::full;
    if (name == "partial")
        return Completeness::partial;
    if (name == "listingFailed")
        return Completeness::listingFailed;
    return Completeness::ownProcessesOnly;
}

// Fan calls that agree to every hold and release and report no status: the fixture's stand-in helper.
FanCalls agreeingFanCalls()
{
    FanCalls calls;
    // Answers before returning and without a message, which stands for success. This is the
    // opposite of the calls used when there is no helper client, which answer with a message.
    calls.hold = [](double, double, std::function<void(FanCalls::Message)> done) { done(std::nullopt); };
    calls.release = [](std::function<void(FanCalls::Message)> done) { done(std::nullopt); };
    calls.status = [](std::function<void(std::optional<FanStatusWire>)> done) { done(std::nullopt); };
    calls.releaseNow = [] {};
    return calls;
}

// The fan mode a fixture's "fans" object names ("curve", "custom" with "share", else automatic).
void startFans(AppModel& model, const Value& fans)
{
    const std::string mode = text(fans, "mode");
    // Captures the model by reference and reads the context when called, so a later call sees the
    // update that is newest then.
    auto context = [&model] { return model.fanContext(); };
    // Any other mode makes no call at all, so model.fans() isn't reached and no fan control is
    // created here. "custom" without a "share" uses 0.5.
    if (mode == "curve")
        model.fans().set(FanControl::Mode::curve(), context);
    else if (mode == "custom")
        model.fans().set(FanControl::Mode::custom(number(fans, "share", 0.5)), context);
}

// The charge reads as 0 and the flags as false when missing, but times, cycles and health stay
// empty, so that unknown isn't shown as zero minutes or zero cycles.
BatterySample batterySample(const Value& value)
{
    BatterySample charge;
    charge.percent = number(value, "percent");
    charge.onBattery = json::boolean(value, "onBattery").value_or(false);
    charge.isCharging = json::boolean(value, "isCharging").value_or(false);
    charge.isFull = json::boolean(value, "isFull").value_or(false);
    charge.minutesToEmpty = json::integer<int>(value, "minutesToEmpty");
    charge.minutesToFull = json::integer<int>(value, "minutesToFull");
    charge.cycles = json::integer<int>(value, "cycles");
    charge.healthPercent = json::number(value, "healthPercent");
    charge.unpluggedAt = json::number(value, "unpluggedAt");
    charge.percentAtUnplug = json::number(value, "percentAtUnplug");
    charge.sawUnplug = json::boolean(value, "sawUnplug").value_or(false);
    return charge;
}

ListeningPort listeningPort(const Value& value)
{
    ListeningPort port;
    port.port = integer<int>(value, "port");
    port.pid = integer<std::int32_t>(value, "pid");
    port.processName = text(value, "processName");
    port.openToNetwork = json::boolean(value, "openToNetwork").value_or(false);
    // Optional, unlike the process name: a port whose folder isn't known stays apart from one with
    // a folder.
    port.workingFolder = json::string(value, "workingFolder");
    return port;
}

// CPU, memory and heat are always filled, with zeros for missing numbers. Battery, disk, GPU and
// network are set only when the fixture holds an object for them, so leaving one out or writing
// null describes a machine without that reading.
SystemSample system(const Value& value)
{
    SystemSample sample;
    const Value& cpu = child(value, "cpu");
    sample.cpu.total = number(cpu, "total");
    sample.cpu.user = number(cpu, "user");
    sample.cpu.system = number(cpu, "system");
    sample.cpu.load1 = number(cpu, "load1");
    // An element that isn't a number becomes 0 rather than being skipped, so the later cores keep
    // their positions: 10, null, 30 gives 10, 0, 30.
    for (const Value* core : elements(cpu, "perCore"))
        sample.cpu.perCore.push_back(json::asNumber(*core).value_or(0));
    // Written only when present, so the count a new SystemSample starts with stays in place
    // otherwise.
    if (auto cores = json::integer<int>(value, "coreCount"))
        sample.coreCount = *cores;
    const Value& memory = child(value, "memory");
    sample.memory.total = integer<std::uint64_t>(memory, "total");
    sample.memory.used = integer<std::uint64_t>(memory, "used");
    sample.memory.app = integer<std::uint64_t>(memory, "app");
    sample.memory.wired = integer<std::uint64_t>(memory, "wired");
    sample.memory.compressed = integer<std::uint64_t>(memory, "compressed");
    sample.memory.cached = integer<std::uint64_t>(memory, "cached");
    sample.memory.free = integer<std::uint64_t>(memory, "free");
    sample.memory.swapUsed = integer<std::uint64_t>(memory, "swapUsed");
    // Clamped before the cast so that the enum gets a value from 0 to 2: 7 becomes 2, -1 becomes
    // 0, and a missing key gives 0.
    sample.memory.pressure = static_cast<MemoryPressure>(std::clamp(integer<int>(memory, "pressure"), 0, 2));
    const Value& heat = child(value, "heat");
    // A number that matches no thermal level falls back to nominal.
    sample.heat.thermal = thermalLevelFromRaw(integer<int>(heat, "thermal")).value_or(ThermalLevel::nominal);
    // Left empty when missing. fanContext() passes this value on as it is, so a fixture without it
    // gives the fan control no temperature rather than 0 degrees.
    sample.heat.cpuCelsius = json::number(heat, "cpuCelsius");
    sample.heat.systemWatts = json::number(heat, "systemWatts");
    sample.heat.sensorCount = integer<int>(heat, "sensorCount");
    for (const Value* fan : elements(heat, "fans"))
        sample.heat.fans.push_back(
            {number(*fan, "rpm"), number(*fan, "minRPM"), number(*fan, "maxRPM"), json::string(*fan, "label")});
    for (const Value* part : elements(heat, "parts"))
        sample.heat.parts.push_back({text(*part, "name"), number(*part, "celsius")});
    if (const Value* battery = json::member(value, "battery"); battery && battery->is_object())
        sample.battery = batterySample(*battery);
    if (const Value* disk = json::member(value, "disk"); disk && disk->is_object())
        sample.disk = DiskSample{integer<std::uint64_t>(*disk, "total"), integer<std::uint64_t>(*disk, "free"),
                                 integer<std::uint64_t>(*disk, "reserved")};
    // An empty "gpu" object still makes a sample, with 0 percent and no memory figure.
    if (const Value* gpu = json::member(value, "gpu"); gpu && gpu->is_object())
        sample.gpu = GPUSample{number(*gpu, "percent"), json::integer<std::uint64_t>(*gpu, "memoryBytes")};
    if (const Value* network = json::member(value, "network"); network && network->is_object())
        sample.network = NetworkSample{number(*network, "inBps"), number(*network, "outBps")};
    return sample;
}

// Returns no action for a value that isn't an object and for an unknown "kind". A finding without
// an "action" key arrives here as an empty object from child(), passes the first check and is
// turned away once no kind matches.
std::optional<FixAction> action(const Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    std::string kind = text(value, "kind");
    std::optional<FixAction::Kind> chosen;
    if (kind == "quitApp")
        chosen = FixAction::QuitApp{text(value, "groupID"), integer<std::int32_t>(value, "pid")};
    else if (kind == "quitProcess")
        chosen = FixAction::QuitProcess{
            ProcessKey{integer<std::int32_t>(value, "pid"), integer<std::uint64_t>(value, "start")}};
    else if (kind == "showStorage")
        chosen = FixAction::ShowStorage{};
    if (!chosen)
        return std::nullopt;
    // The kind has to be settled first, since an action can't be described without one. The
    // confirmation stays empty when missing, while a missing title becomes empty text.
    FixAction fix{*chosen, "", std::nullopt};
    fix.title = text(value, "title");
    fix.confirmation = json::string(value, "confirmation");
    return fix;
}

Timeline timeline(const Value& value)
{
    // The timeline keeps its minutes to itself; replaying one pass per minute rebuilds them.
    Timeline line;
    // The minutes are replayed in file order, so the fixture should list them from oldest to
    // newest.
    for (const Value* minute : elements(value, "minutes")) {
        Snapshot pass;
        pass.at = number(*minute, "start");
        pass.system.cpu.total = number(*minute, "total");
        if (const Value* shares = json::member(*minute, "shares"); shares && shares->is_object())
            for (const auto& [id, share] : shares->items()) {
                // Only the ID and the CPU share are set; the remaining fields of these groups keep
                // their defaults. A share that isn't a number counts as 0.
                AppGroup group;
                group.id = id;
                group.cpuShare = json::asNumber(share).value_or(0);
                pass.apps.push_back(std::move(group));
            }
        // The function gives the start of the minute a time falls in, by taking off the remainder
        // of a division by 60: 125 gives 120, and 120 stays 120. It works on the plain number,
        // with no calendar or time zone involved.
        line.record(pass, [](double at) { return std::optional<double>(at - std::fmod(at, 60)); });
    }
    return line;
}

// Goes through VerdictEvent::make instead of setting fields one by one. A missing "kind" is read
// as an ended event.
VerdictEvent event(const Value& value)
{
    VerdictEvent made = VerdictEvent::make(number(value, "at"),
                                           raw<VerdictEvent::Kind>(value, "kind").value_or(VerdictEvent::Kind::ended),
                                           json::string(value, "groupID"), json::string(value, "bundlePath"),
                                           text(value, "title"), text(value, "detail"),
                                           json::number(value, "normalDuration"));
    return made;
}

// The shares are keyed by group ID, and FixWatch is given the subject's ID to go with them.
// Temperature, fan speed, power and battery time stay empty when missing, so an absent sensor
// isn't taken for a reading of 0.
FixPoint fixPoint(const Value& value)
{
    FixPoint point;
    point.uptime = number(value, "uptime");
    point.macCPU = number(value, "macCPU");
    if (const Value* shares = json::member(value, "shares"); shares && shares->is_object())
        for (const auto& [id, share] : shares->items())
            point.shares[id] = json::asNumber(share).value_or(0);
    point.temperature = json::number(value, "temperature");
    point.fanRPM = json::number(value, "fanRPM");
    point.watts = json::number(value, "watts");
    point.batteryMinutes = json::number(value, "batteryMinutes");
    return point;
}

// Rebuilds a session the way beginFix() and advanceFix() do while the app runs: a watch is made
// from the earlier points and then fed the later ones. Its progress therefore comes from the
// points in the fixture and can't be written there directly.
std::optional<FixSession> fixSession(const Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    std::string subject = text(value, "subjectID");
    double started = number(value, "startedUptime");
    // The points before the fix give the watch its before-figures; those after it are fed in order.
    std::vector<FixPoint> before;
    for (const Value* point : elements(value, "before"))
        before.push_back(fixPoint(*point));
    // The last argument is 1, as in beginFix(), so a fixture session is measured like a real one.
    // The watch must have its earlier points at this moment, because add() is for those after the
    // fix.
    FixWatch watch(subject, before, started, 1);
    for (const Value* point : elements(value, "after"))
        watch.add(fixPoint(*point));
    // Without "nowUptime" the session stands at its start. `closing` is empty and `stillOpen`
    // false, so advanceFix() never looks for an app that has yet to close.
    FixSession session{.watch = std::move(watch),
                       .appName = text(value, "appName"),
                       .what = text(value, "what"),
                       .bundlePath = json::string(value, "bundlePath"),
                       .reopenPath = json::string(value, "reopenPath"),
                       .note = json::string(value, "note"),
                       .findingID = text(value, "findingID"),
                       .tellMe = json::boolean(value, "tellMe").value_or(true),
                       .startedUptime = started,
                       .nowUptime = number(value, "nowUptime", started),
                       .closing = std::nullopt,
                       .stillOpen = false};
    return session;
}

} // namespace

// Used for the rows of a snapshot. Fields that may be unmeasured, such as watts, GPU and network
// rates, stay optional, while CPU, memory and disk writes read as 0 when missing.
AppGroup AppModelFixture::group(const Value& value)
{
    AppGroup row;
    row.id = text(value, "id");
    row.name = text(value, "name");
    row.kind = raw<AppGroup::Kind>(value, "kind").value_or(AppGroup::Kind::app);
    row.bundlePath = json::string(value, "bundlePath");
    row.bundleID = json::string(value, "bundleID");
    row.caption = json::string(value, "caption");
    row.mainPID = json::integer<std::int32_t>(value, "mainPID");
    row.cpuShare = number(value, "cpuShare");
    row.cpuOfOneCore = number(value, "cpuOfOneCore");
    row.memory = integer<std::uint64_t>(value, "memory");
    row.watts = json::number(value, "watts");
    row.gpuPercent = json::number(value, "gpuPercent");
    row.diskWriteBps = number(value, "diskWriteBps");
    row.netInBps = json::number(value, "netInBps");
    row.netOutBps = json::number(value, "netOutBps");
    row.doing = text(value, "doing");
    row.isIdle = json::boolean(value, "isIdle").value_or(false);
    // A "safe" value that can't be decoded gives a default SafeVerdict, and so does not cause the
    // row to be dropped.
    if (const Value* safe = json::member(value, "safe"))
        row.safe = SafeVerdict::fromJson(*safe).value_or(SafeVerdict{});
    // Processes that can't be decoded are left out, which also lowers the count snapshot() works
    // out from the rows.
    for (const Value* process : elements(value, "processes"))
        if (auto sample = ProcessSample::fromJson(*process))
            row.processes.push_back(std::move(*sample));
    return row;
}

// The rows are decoded first because the process count may be taken from them.
Snapshot AppModelFixture::snapshot(const Value& value)
{
    Snapshot pass;
    pass.at = number(value, "at");
    pass.uptime = number(value, "uptime");
    for (const Value* row : elements(value, "apps"))
        pass.apps.push_back(group(*row));
    // The fallback for a missing "processCount": two apps with 3 and 2 decoded processes give 5. A
    // count in the fixture wins, so it can be higher than the number of processes listed.
    int processes = 0;
    for (const AppGroup& row : pass.apps)
        processes += static_cast<int>(row.processes.size());
    pass.processCount = integer<int>(value, "processCount", processes);
    pass.system = system(child(value, "system"));
    for (const Value* port : elements(value, "ports"))
        pass.ports.push_back(listeningPort(*port));
    pass.completeness = completeness(text(value, "completeness"));
    const Value& cost = child(value, "selfCost");
    pass.selfCost = {number(cost, "cpuOfOneCore"), integer<std::uint64_t>(cost, "footprint")};
    for (const Value* item : elements(value, "normalBusy")) {
        // A set, so a process listed twice is kept once. Keys that can't be decoded are skipped,
        // but the item itself is still added.
        std::set<ProcessKey> keys;
        for (const Value* key : elements(*item, "processes"))
            if (auto parsed = ProcessKey::fromJson(*key))
                keys.insert(*parsed);
        pass.normalBusy.emplace_back(text(*item, "id"), text(*item, "title"), text(*item, "trailing"),
                                     json::number(*item, "progress"), text(*item, "groupID"),
                                     json::string(*item, "bundlePath"), std::move(keys), number(*item, "since"),
                                     number(*item, "cpuOfOneCore"), text(*item, "subject"));
    }
    return pass;
}

// Only a value that isn't an object gives no finding. An empty object gives one made of defaults,
// so a fixture that wants no primary finding should leave the key out or write null.
std::optional<Finding> AppModelFixture::finding(const Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    Finding made;
    made.id = text(value, "id");
    made.rule = raw<RuleID>(value, "rule").value_or(RuleID::cpuCulprit);
    // A missing state is read as 1, and a number that matches no health state becomes needsLook.
    made.state = healthStateFromRaw(integer<int>(value, "state", 1)).value_or(HealthState::needsLook);
    made.groupID = json::string(value, "groupID");
    made.groupName = json::string(value, "groupName");
    // The key stays empty both when "process" is missing and when it can't be decoded.
    if (const Value* key = json::member(value, "process"))
        made.process = ProcessKey::fromJson(*key);
    made.since = number(value, "since");
    made.score = number(value, "score");
    made.headline = text(value, "headline");
    made.detail = text(value, "detail");
    made.action = action(child(value, "action"));
    made.safetyNote = json::string(value, "safetyNote");
    made.safety = raw<SafeToQuit>(value, "safety");
    made.shortText = text(value, "short");
    made.fansOnly = json::boolean(value, "fansOnly").value_or(false);
    return made;
}

// An explicit null gives the starting verdict, the one for a model that has judged nothing yet.
// When the key is missing altogether, decode() doesn't call this and PublishedState keeps its own
// default.
Verdict AppModelFixture::verdict(const Value& value)
{
    if (!value.is_object())
        return Verdict::starting();
    Verdict made;
    // A missing state is read as 0 here, but as 1 in finding(), because a finding reports
    // something to look at and a verdict need not.
    made.state = healthStateFromRaw(integer<int>(value, "state")).value_or(HealthState::allGood);
    made.headline = text(value, "headline");
    made.detail = text(value, "detail");
    if (const Value* primary = json::member(value, "primary"))
        made.primary = finding(*primary);
    // Entries that aren't objects are skipped, and the others keep their order.
    for (const Value* other : elements(value, "others"))
        if (auto found = finding(*other))
            made.others.push_back(std::move(*found));
    for (const Value* happened : elements(value, "events"))
        made.events.push_back(event(*happened));
    return made;
}

GraphicsServices AppModelFixture::graphics(const Value& value)
{
    GraphicsServices made;
    made.chipName = json::string(value, "chipName");
    made.gpuCores = json::integer<int>(value, "gpuCores");
    made.hasNeuralEngine = json::boolean(value, "hasNeuralEngine").value_or(false);
    std::vector<std::int32_t> pids;
    // Entries that aren't numbers are skipped; a fraction is cut off by the cast.
    for (const Value* pid : elements(value, "neuralEngineUsers"))
        if (auto number = json::asNumber(*pid))
            pids.push_back(static_cast<std::int32_t>(*number));
    // The list is captured by value, because the function is called long after this one has
    // returned. Each call gives the same processes.
    made.neuralEngineUsers = [pids] { return pids; };
    // Two kinds of nothing are kept apart: without an array the day stays empty, meaning no
    // answer, while an empty array gives a list with no entries, meaning nothing was used.
    std::optional<std::vector<PowerLogImporter::NeuralEngineUse>> day;
    if (const Value* entries = json::member(value, "neuralEngineDay"); entries && entries->is_array()) {
        day.emplace();
        for (const Value& entry : *entries)
            day->push_back({text(entry, "id"), text(entry, "name"), json::string(entry, "bundlePath"),
                            json::boolean(entry, "isSystem").value_or(false), number(entry, "joules"),
                            number(entry, "share")});
    }
    // Both arguments are ignored, so the answer is the same whatever guide or time is asked about.
    made.neuralEngineDay = [day](const std::shared_ptr<const ProcessGuide>&, double) { return day; };
    return made;
}

// Gives no machine for anything but an object. In an object, missing text is empty, missing
// numbers are 0, and the battery counts as absent.
std::optional<MachineInfo> AppModelFixture::machine(const Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    MachineInfo info;
    info.modelName = text(value, "modelName");
    info.chip = text(value, "chip");
    info.memoryBytes = integer<std::uint64_t>(value, "memoryBytes");
    info.coreCount = integer<int>(value, "coreCount");
    info.performanceCores = integer<int>(value, "performanceCores");
    info.efficiencyCores = integer<int>(value, "efficiencyCores");
    info.hasBattery = json::boolean(value, "hasBattery").value_or(false);
    return info;
}

// Collects everything the model publishes into one value, which the constructor hands over in a
// single call. The history isn't filled here, because it comes from a separate database file and
// not from the JSON.
AppModel::PublishedState AppModelFixture::decode(const Value& state)
{
    AppModel::PublishedState published;
    published.snapshot = snapshot(child(state, "snapshot"));
    if (json::member(state, "verdict"))
        published.verdict = verdict(child(state, "verdict"));
    published.timeline = timeline(child(state, "timeline"));
    for (const Value* happened : elements(state, "events"))
        published.events.push_back(event(*happened));
    for (const Value* alert : elements(state, "alerts"))
        if (auto decoded = AlertEvent::fromJson(*alert))
            published.alerts.push_back(std::move(*decoded));
    // A fix session only where the file describes one.
    if (const Value* fix = json::member(state, "fix"))
        published.fix = fixSession(*fix);
    const Value& counters = child(state, "counters");
    // Kept optional so that a count not yet known differs from 0; the history tick simply starts
    // at 0.
    published.startupCount = json::integer<int>(counters, "startupCount");
    published.historyTick = integer<int>(counters, "historyTick");
    const Value& flags = child(state, "flags");
    // True unless the fixture says otherwise, so an ordinary fixture needs no "flags" to show its
    // data.
    published.hasData = json::boolean(flags, "hasData").value_or(true);
    published.onboarding = raw<OnboardingPage>(flags, "onboarding");
    std::string look = text(flags, "firstLook");
    // Any text other than "unavailable", and a missing key too, means the first look is still
    // loading.
    published.firstLook = look == "unavailable" ? FirstLookState::unavailable() : FirstLookState::loading();
    published.screen = raw<Screen>(flags, "screen").value_or(Screen::overview);
    if (auto selected = json::string(flags, "selectGroup"))
        published.selection = Selection::group(*selected);
    published.toast = json::string(flags, "toast");
    if (const Value* info = json::member(state, "machine"))
        published.machine = machine(*info);
    return published;
}

AppModelFixture::AppModelFixture(const Value& state, const std::filesystem::path& folder, Workspace* workspace,
                                 std::shared_ptr<HistoryStore> history)
    : settings_(folder / "settings.json")
{
    // Settings the screens read when they are made (per-app volume switched on, say).
    if (const Value* defaults = json::member(state, "defaults"); defaults && defaults->is_object())
        for (const auto& [key, value] : defaults->items())
            settings_.set(key, value);
    // Everything the model takes from outside has to be set on this object before it is moved into
    // the model further down. Later changes to it would not reach the model.
    AppServices services;
    services.workspace = workspace;
    // Settings, main queue, clock and taps are lent as plain pointers to members of the fixture,
    // so the model must not be used after the fixture is gone.
    services.settings = &settings_;
    services.main = &main_;
    services.supportFolder = folder;
    services.graphics = graphics(child(state, "graphics"));
    // The home folder the screens take as the user's (the developer screen finds servers inside it).
    if (auto home = json::string(state, "home"))
        services.home = *home;
    // Whose processes are the person's own, and what some processes run, for rows that share a name.
    if (auto user = json::integer<std::uint32_t>(state, "user"))
        services.userID = *user;
    // Process IDs are object keys in the JSON and so arrive as text; they are turned into numbers
    // here for lookups by ProcessSample::pid.
    std::map<std::int32_t, ProcessFacts> facts;
    if (const Value* listed = json::member(state, "processFacts"); listed && listed->is_object())
        for (const auto& [pid, value] : listed->items()) {
            ProcessFacts made;
            // Arguments that aren't strings are left out, so the ones after them move up a place.
            for (const Value* argument : elements(value, "arguments"))
                if (argument->is_string())
                    made.arguments.push_back(argument->get<std::string>());
            made.folder = json::string(value, "folder");
            // atoi gives 0 for a key that doesn't start with a number, so such an entry ends up
            // under process ID 0.
            facts[std::atoi(pid.c_str())] = std::move(made);
        }
    // Holds its own copy of the map, since the local one ends with the constructor. A process the
    // fixture doesn't list gets empty facts.
    services.processFacts = [facts](const ProcessSample& process) {
        auto found = facts.find(process.pid);
        return found != facts.end() ? found->second : ProcessFacts{};
    };
    // A fixed "now" makes sentences about elapsed time the same on every run.
    if (auto now = json::number(state, "now")) {
        // The clock takes its uptime from the snapshot, so code that compares the two, such as the
        // quiet time in AppModel::ignore(), works on one time line. With an uptime of 5000 the
        // clock starts at 5000; without one it starts at 1000.
        clock_ = std::make_unique<FakeClock>(number(child(state, "snapshot"), "uptime", 1000), *now);
        services.clock = clock_.get();
    }
    std::vector<AssertionsReader::Hold> holds;
    for (const Value* hold : elements(state, "powerHolds"))
        holds.push_back(
            {integer<std::int32_t>(*hold, "pid"), text(*hold, "type"), text(*hold, "reason"), text(*hold, "app")});
    // The holds are decoded once and captured by value, so each read returns the same list.
    services.readPowerHolds = [holds] { return holds; };
    const Value* fans = json::member(state, "fans");
    // The fan functions are replaced only when the fixture has a "fans" object. Otherwise they
    // stay unset, and the model falls back to the helper client and the feature flag.
    if (fans && fans->is_object()) {
        services.fanCalls = agreeingFanCalls();
        // Both switches are off unless the fixture turns them on, so a "fans" object alone doesn't
        // make the helper count as running.
        const bool running = json::boolean(*fans, "helperRunning").value_or(false);
        const bool switchedOn = json::boolean(*fans, "fanControl").value_or(false);
        services.helperRunning = [running] { return running; };
        services.fanControlOn = [switchedOn] { return switchedOn; };
    }
    // The sound server as `pactl --format=json list` prints it (with the default device names), and the
    // Bluetooth accessories by service class.
    SoundState sound;
    // The parser takes text, so the JSON value is written out again first. If the key is missing
    // or either step fails, the default SoundState is used and the fixture still loads.
    if (const Value* server = json::member(state, "sound"))
        if (std::optional<std::string> text = json::dump(*server))
            if (std::optional<AudioServerState> parsed = parsePactlJson(*text))
                sound = SoundReader::state(*parsed, ::getpid());
    services.readSound = [sound] { return sound; };
    taps_ = std::make_unique<QuietTaps>();
    // Set before the model exists, because volume() copies this pointer into the mixer's
    // environment when the mixer is first made.
    services.volumeTaps = taps_.get();
    // The temporary registry is needed only for this one read. The finished device list is what
    // the function below captures and returns each time.
    const std::vector<BluetoothDevice> devices = BluetoothReader::read(FixtureBluetooth(child(state, "bluetooth")));
    services.readBluetooth = [devices] { return devices; };
    // From here on `services` has been moved from and must not be read.
    model_ = std::make_unique<AppModel>(std::move(services));
    AppModel::PublishedState published = decode(state);
    // Added after decoding and before loading, so the model receives the history together with the
    // rest of the state. It may be null, which means the fixture has none.
    published.history = std::move(history);
    model_->loadPublishedState(std::move(published));
    // Needs the finished model, since startFans() calls model.fans(), which builds the fan control
    // from the services moved in above. Its holds are then answered by the agreeing calls.
    if (fans && fans->is_object())
        startFans(*model_, *fans);
    // The Apps screen's groups shown open.
    std::set<std::string> expanded;
    // The open groups aren't part of PublishedState, so they are read separately and set on the
    // model last. Entries that aren't strings are skipped, and repeated IDs count once.
    for (const Value* id : elements(child(state, "flags"), "expanded"))
        if (id->is_string())
            expanded.insert(id->get<std::string>());
    model_->setExpanded(std::move(expanded));
}

// Defaulted here, where QuietTaps is a complete type; a smart pointer to it can't be destroyed
// where only its declaration is visible.
AppModelFixture::~AppModelFixture() = default;

// Returns null when the file can't be read, when it isn't valid JSON, or when a history file was
// named but can't be opened. Missing keys inside valid JSON aren't failures; they take the
// decoders' defaults.
std::unique_ptr<AppModelFixture> AppModelFixture::load(const std::filesystem::path& file,
                                                       const std::filesystem::path& folder,
                                                       const std::optional<std::filesystem::path>& historyFile)
{
    auto contents = AtomicFile::read(file);
    if (!contents)
        return nullptr;
    auto state = json::parse(*contents);
    if (!state)
        return nullptr;
    // Stays null when no history file was asked for. That differs from a named file that fails to
    // open, which ends the load.
    std::shared_ptr<HistoryStore> history;
    if (historyFile) {
        history = openHistory(*historyFile);
        if (!history)
            return nullptr;
    }
    // No workspace is passed, so nothing is launched from a fixture made this way: undoFix() skips
    // the launch but still closes the session and shows its message.
    return std::make_unique<AppModelFixture>(*state, folder, nullptr, std::move(history));
}

// Opens the store for reading only, so showing a fixture doesn't change its history file. The
// result is shared because the model keeps it after this call.
std::shared_ptr<HistoryStore> AppModelFixture::openHistory(const std::filesystem::path& file)
{
    db::DatabaseError error;
    std::shared_ptr<HistoryStore> store = HistoryStore::openReadOnly(file.string(), error);
    // The reason is printed here because the caller gets only a null pointer and could not report
    // it.
    if (!store)
        std::fprintf(stderr, "Quorvel: couldn't open the history file %s: %s\n", file.c_str(), error.message.c_str());
    return store;
}

} // namespace quorvel
