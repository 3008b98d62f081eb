// The answers about the present: the state of the machine, why it is slow, the busiest apps and the
// listening ports.
#include "QuorvelCore/CLI/MacAnswers.hpp"

#include "QuorvelCore/CLI/AnswerText.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>

#include <unistd.h>

namespace quorvel {

using AnswerText::cell;
using AnswerText::joined;
using AnswerText::oneDecimal;
using AnswerText::shown;
using AnswerText::whole;

// Takes the pass by value and moves it into shared storage, then hands over to the other
// constructor, so the null handling and the choice of verdict live in one place.
MacAnswers::MacAnswers(Snapshot snapshot, const Verdict& verdict, std::optional<SharedVerdict> shared,
                       std::shared_ptr<const ProcessGuide> guide)
    : MacAnswers(std::make_shared<const Snapshot>(std::move(snapshot)), verdict, std::move(shared),
                 std::move(guide))
{
}

// A null pass becomes an empty Snapshot and a null guide becomes the empty guide, so the answers
// can dereference both members without checking. The user comes from getuid(), the real user id,
// and stays until setUser() replaces it.
MacAnswers::MacAnswers(std::shared_ptr<const Snapshot> snapshot, const Verdict& verdict,
                       std::optional<SharedVerdict> shared, std::shared_ptr<const ProcessGuide> guide)
    : snapshot_(snapshot ? std::move(snapshot) : std::make_shared<const Snapshot>()),
      fromApp_(shared.has_value()), guide_(guide ? std::move(guide) : ProcessGuide::empty()),
      user_(static_cast<std::uint32_t>(::getuid()))
{
    // Set in the body because building a verdict from this pass needs snapshot_ already filled in:
    // the parameter was moved from and must not be read here.
    verdict_ = shared ? std::move(*shared) : SharedVerdict::from(verdict, *snapshot_);
}

MacAnswers MacAnswers::withPorts(std::vector<ListeningPort> ports) const
{
    // The copy shares the pass and the guide through their pointers, while the verdict is copied
    // by value. This object keeps its own ports_.
    MacAnswers answers = *this;
    // An empty list still gives a non-null pointer, which ports() takes to mean "read again,
    // nothing listening" and does not replace with the pass's own list.
    answers.ports_ = std::make_shared<const std::vector<ListeningPort>>(std::move(ports));
    return answers;
}

std::string MacAnswers::watchNote()
{
    return tr(
        "Quorvel isn't open, so this is from a look of a few seconds. Open it and it watches over time.");
}

namespace {

// "Memory 7.9 of 16.0 GB": the total carries the unit, and so does the used figure when its own unit
// differs (800 MB of 16.0 GB would otherwise read as 800 GB).
std::string memoryFact(const MemorySample& memory)
{
    Format::Parts used = Format::memoryParts(memory.used);
    Format::Parts total = Format::memoryParts(memory.total);
    std::string usedText = used.unit == total.unit ? used.value : used.value + " " + used.unit;
    return trf("Memory %@ of %@", usedText, total.value + " " + total.unit);
}

// The case name JSON answers write.
std::string pressureName(MemoryPressure pressure)
{
    // The switch has no default, so a compiler with enum warnings on can point at a pressure level
    // added later. Critical leaves through the break, which also gives the function a return value
    // on the path after the switch.
    switch (pressure) {
    case MemoryPressure::normal:
        return "normal";
    case MemoryPressure::warning:
        return "warning";
    case MemoryPressure::critical:
        break;
    }
    return "critical";
}

std::optional<std::string> batteryFact(const std::optional<BatterySample>& battery)
{
    // A machine without a battery yields no fact at all, and status() then leaves it out of the
    // facts line.
    if (!battery)
        return std::nullopt;
    // The charging state is looked at before the time left, so an estimate is written only while
    // running on battery. An estimate that is absent or below one minute leaves just the
    // percentage: 62.4 with 0 minutes reads "Battery 62%".
    std::string fact = trf("Battery %@", whole(battery->percent) + "%");
    if (!battery->onBattery)
        fact += battery->isFull ? tr(", full") : tr(", plugged in");
    else if (battery->minutesToEmpty && *battery->minutesToEmpty >= 1)
        fact += ", " + trf("%@ left", Format::timeLeft(*battery->minutesToEmpty));
    return fact;
}

} // namespace

MacAnswers::Answer MacAnswers::status() const
{
    const SystemSample& system = snapshot_->system;
    std::vector<std::string> facts{trf("CPU %@", whole(system.cpu.total) + "%"), memoryFact(system.memory)};
    if (system.heat.cpuCelsius)
        facts.push_back(whole(*system.heat.cpuCelsius) + "\u00B0");
    if (auto battery = batteryFact(system.battery))
        facts.push_back(*battery);

    // The text and the JSON are built from the same verdict and sample but differ in precision: a
    // CPU reading of 12.34 is "12%" in the facts line and 12.3 in the JSON.
    std::vector<std::string> lines{verdict_.word + ". " + verdict_.headline};
    if (!verdict_.detail.empty())
        lines.push_back(verdict_.detail);
    lines.push_back(joined(facts, "   "));
    if (!fromApp_)
        lines.push_back(watchNote());

    Answer answer;
    answer.text = AnswerText::lines(lines);
    json::Value& json = answer.json;
    json["state"] = verdict_.word;
    json["headline"] = verdict_.headline;
    json["detail"] = verdict_.detail;
    json["watchedByApp"] = fromApp_;
    json["cpuPercent"] = oneDecimal(system.cpu.total);
    json["memoryUsedBytes"] = system.memory.used;
    json["memoryTotalBytes"] = system.memory.total;
    json["memoryPressure"] = pressureName(system.memory.pressure);
    // Readings the machine may lack are left out of the object instead of being written as null,
    // so a reader has to test for the key. The same holds for the battery and storage keys below.
    if (system.heat.cpuCelsius)
        json["cpuCelsius"] = oneDecimal(*system.heat.cpuCelsius);
    if (system.battery) {
        json["batteryPercent"] = oneDecimal(system.battery->percent);
        json["onBattery"] = system.battery->onBattery;
        // Unlike the text, the JSON also writes an estimate of 0 minutes. While plugged in the key
        // is absent, whatever the sample holds.
        if (system.battery->onBattery && system.battery->minutesToEmpty)
            json["batteryMinutesLeft"] = *system.battery->minutesToEmpty;
    }
    if (system.disk)
        json["storageFreeBytes"] = system.disk->free;
    return answer;
}

MacAnswers::Answer MacAnswers::why() const
{
    std::vector<std::string> lines;
    // When all is good the headline leads and the detail follows. Otherwise the detail takes the
    // headline's place, and the headline is used only when there is no detail, so a problem is not
    // told twice.
    if (verdict_.state == HealthState::allGood) {
        lines.push_back(verdict_.headline);
        if (!verdict_.detail.empty())
            lines.push_back(verdict_.detail);
    } else {
        lines.push_back(verdict_.detail.empty() ? verdict_.headline : verdict_.detail);
        if (verdict_.safetyNote)
            lines.push_back(*verdict_.safetyNote);
        if (!verdict_.others.empty())
            lines.push_back(trf("Also: %@.", joined(verdict_.others, "; ")));
    }
    for (const std::string& title : verdict_.normalBusy)
        lines.push_back(trf("Busy, and that's normal: %@.", title));

    // Pointers into the pass, which snapshot_ keeps alive and unchanged. The text line and the
    // JSON array both read this list, so they name the same apps in the same order.
    std::vector<const AppGroup*> busiest;
    // Apps are taken in the pass's own order, without sorting, until three with a share of at
    // least 1% are found. Shares of 42, 0.6, 7, 3 and 2 give the apps at 42, 7 and 3.
    for (const AppGroup& app : snapshot_->apps) {
        if (busiest.size() == 3)
            break;
        if (app.cpuShare >= 1.0)
            busiest.push_back(&app);
    }
    if (!busiest.empty()) {
        std::vector<std::string> items;
        for (const AppGroup* app : busiest)
            items.push_back(app->name + " " + whole(app->cpuShare) + "%");
        lines.push_back(trf("Using the most right now: %@ of your Mac.", joined(items, ", ")));
    }
    if (!fromApp_)
        lines.push_back(watchNote());

    Answer answer;
    answer.text = AnswerText::lines(lines);
    json::Value& json = answer.json;
    json["state"] = verdict_.word;
    json["headline"] = verdict_.headline;
    json["detail"] = verdict_.detail;
    json["watchedByApp"] = fromApp_;
    json["alsoNoticed"] = verdict_.others;
    json["busyAndNormal"] = verdict_.normalBusy;
    // Created before the loop so that an idle machine gives an empty array and the key is still
    // there.
    json["busiest"] = json::Value::array();
    for (const AppGroup* app : busiest)
        json["busiest"].push_back({{"name", app->name}, {"percentOfMac", oneDecimal(app->cpuShare)}});
    // The JSON carries the safety note whatever the state, while the text shows it only when
    // something is wrong.
    if (verdict_.safetyNote)
        json["safety"] = *verdict_.safetyNote;
    if (verdict_.subject)
        json["about"] = *verdict_.subject;
    return answer;
}

MacAnswers::Answer MacAnswers::top(int limit, Sort sort) const
{
    // Sorting pointers leaves the shared, const pass in its own order and avoids moving whole
    // groups with their process lists.
    std::vector<const AppGroup*> apps;
    for (const AppGroup& app : snapshot_->apps)
        apps.push_back(&app);
    // Largest first, by memory or by CPU share. The stable sort keeps apps with equal figures in
    // the pass's order, so ties do not swap places at random.
    std::stable_sort(apps.begin(), apps.end(), [sort](const AppGroup* a, const AppGroup* b) {
        return sort == Sort::memory ? a->memory > b->memory : a->cpuShare > b->cpuShare;
    });
    // The limit is raised to 1 before the cast, since a negative number would turn into a huge
    // size_t. With 140 apps, a limit of -5 gives 1 row and 500 gives 100; with no apps there are
    // no rows.
    size_t rows = std::min({static_cast<size_t>(std::max(limit, 1)), apps.size(), size_t{100}});

    // The widths 30, 7, 10 and 16 must match those used for the rows below, or the columns drift
    // apart. The last column is not padded because nothing follows it.
    std::vector<std::string> lines{cell(tr("App"), 30) + cell(tr("CPU"), 7) + cell(tr("Memory"), 10) +
                                   cell(tr("Safe to quit?"), 16) + " " + tr("What it's doing")};
    json::Value rowsJson = json::Value::array();
    for (size_t i = 0; i < rows; ++i) {
        const AppGroup& app = *apps[i];
        // The sign marks a memory figure known only approximately. It counts towards the ten
        // characters of the cell.
        std::string memory = (app.memoryIsApproximate ? "\u2248" : "") + Format::memory(app.memory);
        lines.push_back(cell(shown(app.name), 30) + cell(Format::percent(app.cpuShare, true), 7) +
                        cell(memory, 10) + cell(app.safe.label, 16) + " " + app.doing);
        // Names and figures go in unescaped and unpadded. The CPU share is given both ways, of the
        // whole machine and of one core.
        rowsJson.push_back({{"name", app.name},
                            {"percentOfMac", oneDecimal(app.cpuShare)},
                            {"percentOfOneCore", oneDecimal(app.cpuOfOneCore)},
                            {"memoryBytes", app.memory},
                            {"processes", app.processes.size()},
                            {"safeToQuit", app.safe.label},
                            {"doing", app.doing}});
    }
    // Counts the whole pass, not the rows shown: a limit of 5 among 60 apps still says 60 apps.
    lines.push_back(trf("CPU is a share of your whole Mac. %lld processes in %lld apps.",
                        snapshot_->processCount, static_cast<long long>(snapshot_->apps.size())));

    Answer answer;
    answer.text = AnswerText::lines(lines);
    answer.json["apps"] = std::move(rowsJson);
    answer.json["processCount"] = snapshot_->processCount;
    return answer;
}

namespace {

// The folder with the home folder shortened to "~", only where home ends at a path boundary: with home
// "/home/ann", "/home/anna/site" is someone else's folder and stays whole.
std::string shownFolder(const std::string& folder, std::string_view home)
{
    // Drops trailing slashes, so "/home/ann/" works like "/home/ann". The size check keeps a lone
    // "/" from becoming empty.
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    // An empty home is a prefix of any path and would turn "/srv/site" into "~/srv/site"; a home
    // of "/" would turn the root folder into "~".
    if (home.empty() || home == "/" || !folder.starts_with(home))
        return folder;
    std::string_view rest = std::string_view(folder).substr(home.size());
    if (!rest.empty() && rest.front() != '/')
        return folder;
    // The rest is empty or starts with a slash here: the home folder itself becomes "~" and
    // "/home/ann/site" becomes "~/site".
    return "~" + std::string(rest);
}

} // namespace

MacAnswers::Answer MacAnswers::ports(std::string_view home) const
{
    Answer answer;
    // Set before the early return, so the JSON holds an empty array when nothing is listening.
    answer.json["ports"] = json::Value::array();
    // Tests whether a later reading exists, not whether it has entries. Both sides are lvalues of
    // the same type, so the reference binds without copying a list.
    const std::vector<ListeningPort>& listening = ports_ ? *ports_ : snapshot_->ports;
    if (listening.empty()) {
        answer.text = tr("None of your apps is listening for connections.");
        return answer;
    }
    std::vector<std::string> lines{cell(tr("Port"), 7) + " " + cell(tr("Program"), 24) + " " +
                                   cell(tr("Reachable from"), 18) + " " + tr("Runs in")};
    long long open = 0;
    for (const ListeningPort& port : listening) {
        if (port.openToNetwork)
            ++open;
        std::string reach = port.openToNetwork ? tr("your network") : tr("this Mac only");
        // An unknown folder is a dash in the text and null in the JSON. The JSON keeps the full
        // path, with the home folder written out.
        std::string folder = port.workingFolder ? shownFolder(*port.workingFolder, home) : "\u2014";
        lines.push_back(cell(std::to_string(port.port), 7) + " " + cell(shown(port.processName), 24) + " " +
                        cell(reach, 18) + " " + folder);
        answer.json["ports"].push_back(
            {{"port", port.port},
             {"program", port.processName},
             {"pid", port.pid},
             {"openToNetwork", port.openToNetwork},
             {"folder", port.workingFolder ? json::Value(*port.workingFolder) : json::Value(nullptr)}});
    }
    lines.push_back(open >= 1 ? trf("%lld can be reached from other devices on your network.", open)
                              : tr("Nothing here can be reached from other devices."));
    answer.text = AnswerText::lines(lines);
    return answer;
}

} // namespace quorvel
