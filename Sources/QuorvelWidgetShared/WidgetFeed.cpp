/*
 * Turns sampler updates into the snapshot file that widgets read. On the main thread, update
 * decides whether a write is due, gathers the apps and icons, and hands a self-contained Write to
 * the background. There write adds the hourly history and devices, stores icons and snapshot, and
 * then asks for a reload. isWriting_ is set before the handover and cleared by a task posted back
 * to the main thread, so two writes never overlap. The preview path builds similar content without
 * touching this state.
 */
#include "QuorvelWidgetShared/WidgetFeed.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelShared/TextParsing.hpp"
#include "QuorvelWidgetShared/DiagnosticFolder.hpp"

#include <cmath>

namespace quorvel {
namespace {

constexpr size_t topAppCount = 3;
constexpr size_t deviceCount = 3;

// The first part in list order whose name matches wins. Names are lower-cased first, so "GPU" and
// "gpu" both count.
std::optional<double> graphicsCelsius(const std::vector<SensorPart>& parts)
{
    for (const SensorPart& part : parts) {
        std::string name = TextParsing::lowercased(part.name);
        if (name.find("graphics") != std::string::npos || name.find("gpu") != std::string::npos)
            return part.celsius;
    }
    return std::nullopt;
}

// The first three connected devices, after this machine's own battery.
void appendDevices(WidgetSnapshot& snapshot, const std::vector<BluetoothDevice>& devices)
{
    for (size_t i = 0; i < devices.size() && i < deviceCount; ++i) {
        auto kind = fromRaw<WidgetSnapshot::Battery::Kind>(rawValue(devices[i].kind));
        snapshot.batteries.push_back(
            {devices[i].name, kind.value_or(WidgetSnapshot::Battery::Kind::other), devices[i].percent});
    }
}

} // namespace

WidgetFeed::WidgetFeed(Environment environment) : environment_(std::move(environment)) {}

std::string WidgetFeed::iconFileName(const std::string& bundlePath)
{
    // The hash is printed as digits, so the slashes of the bundle path can't turn the file name
    // into a nested path.
    return std::to_string(std::hash<std::string>{}(bundlePath)) + ".png";
}

WidgetSnapshot WidgetFeed::make(const Sampler::Update& update, const std::string& timeZone)
{
    const Snapshot& snapshot = update.snapshot;
    const SystemSample& system = snapshot.system;
    const Verdict& verdict = update.verdict;
    WidgetSnapshot s;
    s.at = snapshot.at;
    s.state = static_cast<long long>(verdict.state);
    s.word = word(verdict.state);
    s.headline = verdict.headline;
    // The primary finding gives the short text. Without one, any state but all good falls back to
    // the headline, and only all good gets the calm phrase.
    if (verdict.primary)
        s.shortText = verdict.primary->shortText;
    else if (verdict.state != HealthState::allGood)
        s.shortText = verdict.headline;
    else
        s.shortText = tr("Nothing needs you");
    if (verdict.primary) {
        // `since` is on the uptime scale, so it is turned into an age and taken off the sample
        // time. With at 10000, uptime 500 and since 380, the age is 120 and the start is 9880.
        double began = snapshot.at - (snapshot.uptime - verdict.primary->since);
        s.since = trf("Since %@",
                      DateText::formattedFromSkeleton(began, "jmm", Format::locale().identifier, timeZone));
    }
    s.cpuPercent = system.cpu.total;
    s.memoryUsed = system.memory.used;
    s.memoryTotal = system.memory.total;
    s.cpuCelsius = system.heat.cpuCelsius;
    s.gpuCelsius = graphicsCelsius(system.heat.parts);
    if (std::optional<FanSample> fan = system.heat.fastestFan())
        s.fanRPM = fan->rpm;
    if (system.battery)
        s.batteries.push_back(
            {tr("This Mac"), WidgetSnapshot::Battery::Kind::mac, std::llround(system.battery->percent)});
    return s;
}

std::vector<std::optional<double>> WidgetFeed::cpuByHour(const HistoryStore* history, double now,
                                                         const std::string& timeZone)
{
    // The result has 24 slots in every case; a slot stays empty without history, without a
    // readable local time or without a point for that hour.
    std::vector<std::optional<double>> hours(24);
    if (!history)
        return hours;
    std::optional<DateText::LocalTime> today = DateText::localTime(now, timeZone);
    std::optional<double> start = DateText::startOfLocalDay(now, timeZone);
    if (!today || !start)
        return hours;
    for (const SeriesPoint& point :
         history->series(HistoryMetric::systemCPU, *start, now, 3600, std::nullopt, now)) {
        std::optional<DateText::LocalTime> local = DateText::localTime(point.date, timeZone);
        // Points of another local day are dropped. When a clock change repeats an hour, both
        // points share a slot and the later one in the series stays.
        if (local && local->dayNumber == today->dayNumber && local->hour >= 0 && local->hour < 24)
            hours[static_cast<size_t>(local->hour)] = point.value;
    }
    return hours;
}

std::string WidgetFeed::readBackLine(const std::filesystem::path& sharedFolder)
{
    const std::optional<WidgetSnapshot> snapshot = WidgetSnapshot::read(sharedFolder);
    if (!snapshot)
        return "shared file could not be read back";
    long long hours = 0;
    for (const std::optional<double>& hour : snapshot->cpuByHour)
        hours += hour ? 1 : 0;
    long long icons = 0;
    std::error_code error;
    // The error_code forms don't throw, so a missing icon folder simply counts as no icons.
    for (std::filesystem::directory_iterator entry(sharedFolder / WidgetSnapshot::iconFolder, error), end;
         !error && entry != end; entry.increment(error))
        ++icons;
    return "shared file read back: state " + std::to_string(snapshot->state) + ", " +
           std::to_string(snapshot->topApps.size()) + " apps, " + std::to_string(hours) + " hours, " +
           std::to_string(snapshot->batteries.size()) + " batteries, " + std::to_string(icons) + " icons";
}

// Runs wholly on the calling thread and leaves the write times, the last state and the set of
// drawn icons alone, so a preview never delays or changes a real write.
WidgetSnapshot WidgetFeed::preview(const Sampler::Update& update, const HistoryStore* history) const
{
    const std::string timeZone = environment_.timeZone();
    WidgetSnapshot snapshot = make(update, timeZone);
    snapshot.cpuByHour = cpuByHour(history, environment_.clock->now(), timeZone);
    for (const AppGroup& app : update.snapshot.apps) {
        if (snapshot.topApps.size() == topAppCount)
            break;
        if (app.cpuShare >= topAppFloor)
            snapshot.topApps.push_back({app.name, app.cpuShare, std::nullopt});
    }
    if (environment_.bluetooth)
        appendDevices(snapshot, environment_.bluetooth());
    return snapshot;
}

void WidgetFeed::update(const Sampler::Update& update, bool hasData, const HistoryStore* history,
                        std::optional<std::filesystem::path> readBackFolder)
{
    // The folder is tested here because write dereferences it without asking again.
    if (!environment_.folder || !hasData || isWriting_)
        return;
    long long state = static_cast<long long>(update.verdict.state);
    double now = environment_.clock->now();
    // With the state unchanged, a write at 100 blocks updates until 160. The starting value of
    // minus infinity lets the first update through.
    if (state == lastState_ && now - lastWrite_ < writeEvery)
        return;
    // The old state is kept for the reload decision below, since lastState_ is overwritten now.
    // The times are set before the work runs, so a failed write also waits its full interval.
    long long previous = lastState_;
    lastState_ = state;
    lastWrite_ = now;
    isWriting_ = true;

    Write work;
    work.snapshot = make(update, environment_.timeZone());
    // Apps are taken in the order given, without sorting. Shares of 12, 0.4 and 3 yield the first
    // and third, because 0.4 is under the floor.
    for (const AppGroup& app : update.snapshot.apps) {
        if (work.snapshot.topApps.size() == topAppCount)
            break;
        if (app.cpuShare < topAppFloor)
            continue;
        WidgetSnapshot::App entry{app.name, app.cpuShare, std::nullopt};
        if (app.kind == AppGroup::Kind::app && app.bundlePath) {
            // The entry names its icon file on every write, while work.icons carries only pictures
            // that were newly drawn.
            entry.iconFile = iconFileName(*app.bundlePath);
            if (!writtenIcons_.contains(*app.bundlePath)) {
                // Drawn once per app per run; a failure leaves the path out so a later write tries again.
                if (std::optional<std::string> png = environment_.iconPNG(*app.bundlePath)) {
                    work.icons.emplace_back(*entry.iconFile, std::move(*png));
                    writtenIcons_.insert(*app.bundlePath);
                }
            }
        }
        work.snapshot.topApps.push_back(std::move(entry));
    }
    // A state change reloads at once. Otherwise, after a reload at 0, writes at 60 to 240 don't
    // ask for one and a write at 300 does.
    work.reload = state != previous || now - lastReload_ >= reloadEvery;
    if (work.reload)
        lastReload_ = now;
    work.history = history;
    work.now = now;
    work.readBack = std::move(readBackFolder);
    // The task holds `this`, so the feed must outlive it and the closing task it posts to the main
    // thread.
    environment_.background([this, work = std::move(work)] { write(work); });
}

// Runs off the main thread, so it must not touch the plain decision fields directly. It works on a
// copy of the snapshot because `work` is const.
void WidgetFeed::write(const Write& work)
{
    WidgetSnapshot snapshot = work.snapshot;
    snapshot.cpuByHour = cpuByHour(work.history, work.now, environment_.timeZone());
    if (environment_.bluetooth)
        appendDevices(snapshot, environment_.bluetooth());
    const std::filesystem::path& folder = *environment_.folder;
    std::filesystem::path icons = folder / WidgetSnapshot::iconFolder;
    // Icons go to disk before the snapshot that names them, so a reader of the new snapshot
    // doesn't arrive ahead of its pictures.
    if (Identifiers::ensurePrivateDirectory(folder) && Identifiers::ensurePrivateDirectory(icons))
        for (const auto& [name, png] : work.icons)
            AtomicFile::write(icons / name, png);

    std::string error;
    bool written = snapshot.write(folder, &error);
    // The first outcome of a run is logged, and only that one.
    if (!logged_->exchange(true) && environment_.log)
        environment_.log(written ? "Quorvel: widgets' data is being written to the shared folder"
                                 : "Quorvel: couldn't write the widgets' data: " + error);
    if (work.readBack) {
        // A diagnostic into a folder named on the command line; a failure only leaves the line out.
        DiagnosticFolder::replace(*work.readBack, readBackFile, readBackLine(folder));
    }
    // Asked for only after the snapshot write, so that the host's new reading finds the new data.
    if (work.reload && environment_.reloadTimelines)
        environment_.reloadTimelines();
    // isWriting_ is a plain bool that belongs to the main thread, so it is cleared there. Until
    // this runs, update drops whatever comes in.
    environment_.main->post([this] { isWriting_ = false; });
}

} // namespace quorvel
