// Sections of the on-demand readers: process details, volumes, startup items, sound and Bluetooth.
//
// Process details and volumes read the running machine; startup items read the fixture home and etc tree, and
// sound and Bluetooth the fixture server and registry (this machine has no sound server or Bluetooth; their
// live readings are printed beside the fixtures).

#include "CSysInfo/CSysInfo.h"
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

const std::string kFixtures = std::string(QUORVEL_SOURCE_DIR) + "/Tests/Fixtures";

template <class T> json::Value optionalText(const std::optional<T>& value)
{
    return value ? json::Value(*value) : json::Value(nullptr);
}

json::Value processDetails(Context& context)
{
    if (!context.live)
        return {{"skipped", "process details read the running machine"}};
    ProcessSample self;
    self.pid = getpid();
    self.uid = getuid();
    csi_proc record{};
    if (csi_read_process(self.pid, &record)) {
        self.uid = record.uid;
        self.startTime = record.start_usec;
    }
    if (auto exe = Identifiers::ownExecutable())
        self.path = exe->string();
    ProcessDetails details = ProcessDetails::read(self);
    // Only the masked command line ever leaves the process.
    return {{"pid", self.pid},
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

json::Value volumes(Context& context)
{
    auto environment = StorageReader::machine();
    environment.root = context.root;
    StorageReader reader(environment);
    json::Value list = json::Value::array();
    for (const auto& volume : reader.volumes()) {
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
    if (auto breakdown = reader.breakdown(std::nullopt))
        result["breakdown"] = {{"total", breakdown->total},
                               {"macOS", breakdown->macOS},
                               {"filesAndData", breakdown->filesAndData},
                               {"clearable", breakdown->clearable},
                               {"free", breakdown->free}};
    return result;
}

json::Value startupItems(Context&)
{
    const std::string root = kFixtures + "/Startup/machine";
    StartupItemsReader::Environment environment;
    environment.root = root;
    environment.home = root + "/home/user";
    environment.uid = 501;
    environment.launchctl = kFixtures + "/Startup/fake-launchctl";
    StartupItemsReader reader(environment);
    json::Value list = json::Value::array();
    for (const auto& item : reader.read(StartupItemsReader::desktopAppLookup(root, environment.home))) {
        std::string path =
            item.plistPath.rfind(root, 0) == 0 ? item.plistPath.substr(root.size()) : item.plistPath;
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
    return {{"fixture", "Tests/Fixtures/Startup/machine"}, {"items", list}};
}

json::Value soundState(const SoundState& state)
{
    json::Value processes = json::Value::array();
    for (const auto& process : state.processes)
        processes.push_back({{"object", process.object},
                             {"pid", process.pid},
                             {"isPlaying", process.isPlaying},
                             {"isListening", process.isListening}});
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

json::Value sound(Context& context)
{
    // The fixture server lists pid 999 as this program, which is never among its own audio processes.
    auto fixture = SoundReader::read(*makeFixtureAudioServer(kFixtures + "/Devices/pactl-list.json"), 999);
    json::Value result = {{"fixture", soundState(fixture)}};
    std::vector<std::string> names;
    for (auto pid : fixture.playing)
        names.push_back("pid " + std::to_string(pid));
    result["fixture"]["headline"] = SoundReader::headline(names, fixture.isMuted.value_or(false));
    if (context.live)
        result["machine"] = soundState(SoundReader::read());
    return result;
}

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

json::Value bluetooth(Context& context)
{
    json::Value result = {{"fixture", bluetoothDevices(BluetoothReader::read(*makeFixtureBluetoothRegistry(
                                          kFixtures + "/Devices/bluetooth.json")))}};
    if (context.live)
        result["machine"] = bluetoothDevices(BluetoothReader::read());
    return result;
}

} // namespace

SectionRegistration processDetailsSection("processDetails", [] { return oneShot(processDetails); });
SectionRegistration volumesSection("volumes", [] { return oneShot(volumes); });
SectionRegistration startupSection("startupItems", [] { return oneShot(startupItems); });
SectionRegistration soundSection("sound", [] { return oneShot(sound); });
SectionRegistration bluetoothSection("bluetooth", [] { return oneShot(bluetooth); });

} // namespace quorvel::devtool
