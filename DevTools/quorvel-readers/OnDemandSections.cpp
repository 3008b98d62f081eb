// Sections of the on-demand readers: process details, volumes, startup items, sound and Bluetooth.
//
// Each reads the running machine, or the --root tree: process details of --pid from the tree's proc/, startup
// items from its machine folders and the home folder below home/, sound from the server state captured as
// pactl-list.json at the tree's top (`pactl --format=json list` with the two default names added), and
// Bluetooth from the device batteries of its sys/class/power_supply plus a bluez-devices.json at its top (the
// Device1 dictionaries BlueZ would answer with).

#include "CSysInfo/CSysInfo.h"
#include "Platform/Bluetooth/BluetoothRegistry.hpp"
#include "Platform/Sound/AudioServer.hpp"
#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelCore/Devices/BluetoothReader.hpp"
#include "QuorvelCore/Devices/SoundReader.hpp"
#include "QuorvelCore/ProcessDetails/ProcessDetails.hpp"
#include "QuorvelCore/Startup/StartupItemsReader.hpp"
#include "QuorvelCore/Storage/StorageReader.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "Section.hpp"

#include <unistd.h>

namespace quorvel::devtool {
namespace {

// Keeps the key in the output with a null when there is no value, so readers of the JSON can tell
// "unknown" from an empty text.
template <class T> json::Value optionalText(const std::optional<T>& value)
{
    return value ? json::Value(*value) : json::Value(nullptr);
}

// Problems are reported inside the result, as a "skipped" or "error" entry, and don't stop the
// tool.
json::Value processDetails(Context& context)
{
    // The default below is this tool's own pid, which means nothing inside a saved tree, so a tree
    // needs an explicit --pid.
    if (!context.pid && !context.live)
        return {{"skipped", "give --pid N to read a process of the tree"}};
    ProcessSample sample;
    // On the live machine without --pid, the tool describes itself.
    sample.pid = context.pid.value_or(getpid());
    csi_proc record{};
    // The uid, start time and name in the sample come from this record, so the section ends here
    // when it can't be read.
    if (!csi_read_process(sample.pid, &record))
        return {{"pid", sample.pid}, {"error", "no such process"}};
    sample.uid = record.uid;
    sample.startTime = record.start_usec;
    sample.name = record.name;
    const std::string proc = sysfile::join(context.root, "proc");
    // An unreadable link only leaves the path unset; the remaining details are still read.
    if (auto exe = sysfile::readLink(proc + "/" + std::to_string(sample.pid) + "/exe"))
        sample.path = *exe;
    // Starts from the machine's sources and moves only the proc folder to the one below the
    // context's root; the other sources stay as machine() set them.
    ProcessDetails::Sources sources = ProcessDetails::machine();
    sources.procRoot = proc;
    ProcessDetails details = ProcessDetails::read(sample, sources);
    // Only the masked command line ever leaves the process.
    return {{"pid", sample.pid},
            {"commandLine", optionalText(details.shownCommandLine)},
            {"openFiles", optionalNumber(details.openFiles)},
            {"networkConnections", optionalNumber(details.networkConnections)},
            {"userName", details.userName},
            {"isCurrentUser", details.isCurrentUser},
            {"started", optionalNumber(details.started)},
            {"signatureValid",
             details.signatureValid ? json::Value(*details.signatureValid) : json::Value(nullptr)},
            {"trust", details.trust.toJson()},
            {"trustLine", details.trust.line()}};
}

// The machine's environment is reused with only its root replaced, so the live machine and a tree
// take the same path through the reader.
json::Value volumes(Context& context)
{
    auto environment = StorageReader::machine();
    environment.root = context.root;
    StorageReader reader(environment);
    json::Value list = json::Value::array();
    for (const auto& volume : reader.volumes()) {
        // `holders` is the number of holders, not a list of them. `used` is asked for separately
        // by mount point and may be unknown even when total and free are given.
        list.push_back({{"name", volume.name},
                        {"mountPoint", volume.mountPoint},
                        {"total", volume.total},
                        {"free", volume.free},
                        {"used", optionalNumber(reader.used(volume.mountPoint))},
                        {"isInternal", volume.isInternal},
                        {"isEjectable", volume.isEjectable},
                        {"isStartup", volume.isStartup},
                        {"holders", reader.holders(volume.mountPoint).size()}});
    }
    json::Value result = {{"volumes", list}};
    // Without a breakdown the key is left out entirely, unlike the single values above, which are
    // written as null.
    if (auto breakdown = reader.breakdown(std::nullopt))
        result["breakdown"] = {{"total", breakdown->total},
                               {"macOS", breakdown->macOS},
                               {"filesAndData", breakdown->filesAndData},
                               {"clearable", breakdown->clearable},
                               {"free", breakdown->free}};
    return result;
}

// The user's home inside a tree: the first folder of home/, else root/.
std::string homeInTree(const std::string& root)
{
    // Returns on the first pass of the loop. Byte order makes the choice the same on every
    // machine: with home/bob and home/ann it is home/ann. With no names listed, the loop is
    // skipped and root/ is used.
    for (const std::string& name : sysfile::listInByteOrder(sysfile::join(root, "home")))
        return sysfile::join(root, "home/" + name);
    return sysfile::join(root, "root");
}

// Reads the items that start with the machine or the session. In a tree, the root and the home
// must move together, or the user's items would come from the real home.
json::Value startupItems(Context& context)
{
    StartupItemsReader::Environment environment = StartupItemsReader::machine();
    // The trash folder is cleared as well, so the machine's own trash location plays no part in
    // reading a tree.
    if (!context.live) {
        environment.root = context.root;
        environment.home = homeInTree(context.root);
        environment.trashFolder.clear();
    }
    // Refers to the local environment, which lives until the end of the function, so the lookup
    // and the prefix removal below use the same root as the reader.
    const std::string& root = environment.root;
    StartupItemsReader reader(environment);
    json::Value list = json::Value::array();
    for (const auto& item : reader.read(StartupItemsReader::desktopAppLookup(root, environment.home))) {
        // Removes the tree's own location, so the output doesn't depend on where the tree was
        // unpacked: with root /tmp/t, the file /tmp/t/etc/a.desktop is shown as /etc/a.desktop.
        // Paths outside the root, and those of the live machine, are kept whole.
        std::string path = !context.live && item.plistPath.starts_with(root)
                               ? item.plistPath.substr(root.size())
                               : item.plistPath;
        list.push_back({{"label", item.label},
                        {"file", path},
                        {"scope", std::string(rawValue(item.scope))},
                        {"programPath", optionalText(item.programPath)},
                        {"leftover", item.isLeftover()},
                        {"appName", optionalText(item.appName)},
                        {"disabled", item.isDisabled},
                        {"runsAtLoad", item.runsAtLoad},
                        {"canChange", item.canChange()}});
    }
    return {{"home", environment.home}, {"items", list}};
}

// Shared by the live and the captured route, so both give the same keys.
json::Value soundState(const SoundState& state)
{
    json::Value processes = json::Value::array();
    for (const auto& process : state.processes)
        processes.push_back({{"object", process.object},
                             {"pid", process.pid},
                             {"isPlaying", process.isPlaying},
                             {"isListening", process.isListening}});
    // `isMuted` has three outcomes: true, false, or null when unknown. The headline can't express
    // the third, so it treats unknown as not muted.
    return {{"outputName", optionalText(state.outputName)},
            {"volume", optionalNumber(state.volume)},
            {"isMuted", state.isMuted ? json::Value(*state.isMuted) : json::Value(nullptr)},
            {"inputName", optionalText(state.inputName)},
            {"outputUID", optionalText(state.outputUID)},
            {"outputInputStreams", state.outputInputStreams},
            {"knowsPrograms", state.knowsPrograms},
            {"playing", state.playing},
            {"listening", state.listening},
            {"processes", processes},
            {"headline", SoundReader::headline({}, state.isMuted.value_or(false))}};
}

// The live machine asks the real sound server; a tree replays its captured state through the same
// reader.
json::Value sound(Context& context)
{
    if (context.live)
        return soundState(SoundReader::read());
    const std::string captured = sysfile::join(context.root, "pactl-list.json");
    // A missing capture is reported as skipped, so it can't be mistaken for a machine without
    // sound devices.
    if (!sysfile::exists(captured))
        return {{"skipped", "the tree has no pactl-list.json"}};
    // The server made from the capture is a temporary that lasts until the end of this statement,
    // so reading and conversion both finish while it exists.
    return soundState(SoundReader::read(*makeFixtureAudioServer(captured), getpid()));
}

// The headline is built from the same device list that is printed, so the two can't disagree.
json::Value bluetoothDevices(const std::vector<BluetoothDevice>& devices)
{
    json::Value list = json::Value::array();
    for (const auto& device : devices)
        list.push_back({{"id", device.id},
                        {"name", device.name},
                        {"kind", std::string(rawValue(device.kind))},
                        {"percent", device.percent},
                        {"isLow", device.isLow()}});
    return {{"devices", list}, {"headline", BluetoothReader::headline(devices)}};
}

// A tree's accessories: the device batteries of its power_supply folder and the BlueZ dictionaries saved in
// bluez-devices.json at the tree's top.
class TreeBluetoothRegistry final : public BluetoothRegistry {
public:
    explicit TreeBluetoothRegistry(std::string root) : root_(std::move(root)) {}
    // The reader asks for one class of service at a time. Batteries come from the tree's
    // power_supply folder, BlueZ devices from the saved file, and any other class gets an empty
    // list.
    std::vector<json::Value> services(std::string_view serviceClass) const override
    {
        if (serviceClass == kPowerSupplyClass)
            return readPowerSupplyBatteries(root_);
        if (serviceClass != kBlueZDeviceClass)
            return {};
        // A missing file and text that doesn't parse as an array both end as an empty list. A tree
        // without BlueZ data can thus still report its power_supply batteries.
        auto text = sysfile::read(sysfile::join(root_, "bluez-devices.json"));
        auto list = text ? json::parse(*text, json::Kind::array) : std::nullopt;
        if (!list)
            return {};
        return std::vector<json::Value>(list->begin(), list->end());
    }

private:
    std::string root_;
};

// Only the registry differs between the two routes: the reader picks its own for the live machine
// and is handed the tree's otherwise.
json::Value bluetooth(Context& context)
{
    if (context.live)
        return bluetoothDevices(BluetoothReader::read());
    return bluetoothDevices(BluetoothReader::read(TreeBluetoothRegistry(context.root)));
}

} // namespace

// Constructing these objects registers the sections under the quoted names, which needn't match
// the function names. Each of them reads once, so oneShot is enough and no state is kept between
// readings.
SectionRegistration processDetailsSection("processDetails", [] { return oneShot(processDetails); });
SectionRegistration volumesSection("volumes", [] { return oneShot(volumes); });
SectionRegistration startupSection("startupItems", [] { return oneShot(startupItems); });
SectionRegistration soundSection("sound", [] { return oneShot(sound); });
SectionRegistration bluetoothSection("bluetooth", [] { return oneShot(bluetooth); });

} // namespace quorvel::devtool
