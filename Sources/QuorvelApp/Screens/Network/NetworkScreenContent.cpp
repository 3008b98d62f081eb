/*
 * Turns a Snapshot, port lists and byte counts into the sentences, numbers and rows of the network
 * screen. The functions keep no state, so each result depends on the arguments and the current
 * language alone. header() joins the connection's own reading with talkers() and the count of open
 * ports, while grouped() gathers ports by process and portRow() then looks that process up among
 * the snapshot's apps. Several texts separate "nothing found" from "not read yet" by checking
 * whether readings or ports have arrived at all.
 */
#include "QuorvelApp/Screens/Network/NetworkScreenContent.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Grouping/Phrases.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <sstream>

namespace quorvel::networkScreen {

namespace {

constexpr std::string_view enDash = "\u2013";

// The steps of the chart's scale, bytes per second.
constexpr std::array<double, 16> ladder{10000,   25000,   50000,    100000,   250000,   500000,
                                        1000000, 2000000, 4000000,  6000000,  10000000, 20000000,
                                        50000000, 100000000, 250000000, 1000000000};

// Without a sample the rate counts as 0, so header() can read both directions before it decides
// what to say.
double inOf(const std::optional<NetworkSample>& network)
{
    return network ? network->inBps : 0;
}

double outOf(const std::optional<NetworkSample>& network)
{
    return network ? network->outBps : 0;
}

// Looks for the presence of a reading, not its size: a group that reports 0 still proves that
// per-app measuring has begun.
bool anyAppReading(const std::vector<AppGroup>& apps)
{
    return std::any_of(apps.begin(), apps.end(), [](const AppGroup& group) { return group.netInBps.has_value(); });
}

std::size_t openCount(const std::vector<ListeningPort>& ports)
{
    return static_cast<std::size_t>(
        std::count_if(ports.begin(), ports.end(), [](const ListeningPort& port) { return port.openToNetwork; }));
}

std::string portSentence(std::size_t open)
{
    if (open == 0)
        return tr("None of your apps is listening for other devices.");
    if (open == 1)
        return tr("One of your apps is listening for other devices on your network.");
    return trf("%lld ports are open to other devices on your network.", open);
}

std::string lastComponent(const std::string& path)
{
    std::string trimmed = path;
    // Trailing slashes go first, or the text after the last slash would be empty: "/a/b/" becomes
    // "/a/b" and gives "b". The size check keeps a lone "/" from being trimmed to nothing.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.find_last_of('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

} // namespace

std::string title(NetworkRange range)
{
    switch (range) {
    case NetworkRange::halfHour:
        return tr("30 Minutes");
    case NetworkRange::day:
        return tr("24 Hours");
    case NetworkRange::week:
        return tr("7 Days");
    }
    // Reached only by a value outside the enum, since each range has its case above.
    return {};
}

// Length of the range in seconds. It must stay a whole multiple of bucket() for the same range if
// the chart is to be cut into equal parts.
double span(NetworkRange range)
{
    switch (range) {
    case NetworkRange::halfHour:
        return 1800;
    case NetworkRange::day:
        return 86400;
    case NetworkRange::week:
        return weekSeconds;
    }
    return 1800;
}

// Seconds covered by one bucket: 1800 / 60 gives 30 buckets for the half hour, 86400 / 900 gives
// 96 for the day and 604800 / 7200 gives 84 for the week.
double bucket(NetworkRange range)
{
    switch (range) {
    case NetworkRange::halfHour:
        return 60;
    case NetworkRange::day:
        return 900;
    case NetworkRange::week:
        return 7200;
    }
    return 60;
}

bool busy(const std::optional<NetworkSample>& network)
{
    return network && std::max(network->inBps, network->outBps) >= busyFrom;
}

double traffic(const AppGroup& group)
{
    return group.netInBps.value_or(0) + group.netOutBps.value_or(0);
}

std::vector<const AppGroup*> talkers(const std::vector<AppGroup>& apps)
{
    // The pointers refer to elements of the caller's vector, so they hold only while that vector
    // lives and is not changed.
    std::vector<const AppGroup*> kept;
    for (const AppGroup& group : apps)
        if (traffic(group) >= talkerFrom)
            kept.push_back(&group);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const AppGroup* a, const AppGroup* b) { return traffic(*a) > traffic(*b); });
    return kept;
}

// The status depends on hasData and the title on the network sample, so "Checking" can stand
// beside a title that already describes the connection.
PartHeaderContent header(const Snapshot& snapshot, bool hasData)
{
    const std::optional<NetworkSample>& network = snapshot.system.network;
    const bool isBusy = busy(network);
    const std::vector<const AppGroup*> moving = talkers(snapshot.apps);
    PartHeaderContent content;
    if (!hasData) {
        content.status = tr("Checking");
        content.tone = Tone::mute;
    } else {
        content.status = isBusy ? tr("Busy") : tr("Nothing unusual");
        // Being busy keeps the ok tone: heavy traffic is reported, not flagged as a problem.
        content.tone = Tone::ok;
    }

    const double in = inOf(network);
    const double out = outOf(network);
    // The least known case comes first. An app is named only when the connection is busy and some
    // group reaches talkerFrom; a busy connection without such a group is put down to the Mac as a
    // whole. Equal rates in both directions read as downloading.
    if (!network)
        content.title = tr("Measuring your connection.");
    else if (isBusy && !moving.empty()) {
        const AppGroup& top = *moving.front();
        content.title = top.netInBps.value_or(0) < top.netOutBps.value_or(0)
                            ? trf("%@ is uploading the most.", Phrases::shortName(top.name))
                            : trf("%@ is downloading the most.", Phrases::shortName(top.name));
    } else if (!isBusy)
        content.title = tr("Your connection is quiet.");
    else if (in < out)
        content.title = tr("Your Mac is uploading.");
    else
        content.title = tr("Your Mac is downloading.");

    if (!network) {
        content.detail = tr("This takes a few seconds.");
        return content;
    }
    // The sentence about ports follows only when ports or moving apps have been seen. With both
    // lists empty, a claim that no app is listening would rest on no evidence.
    content.detail = trf("%@ coming in and %@ going out.", Format::rate(in), Format::rate(out));
    if (!snapshot.ports.empty() || !moving.empty())
        content.detail += " " + portSentence(openCount(snapshot.ports));
    return content;
}

// Leaves a tenth of headroom above the highest point of both series, then takes the first ladder
// step that fits. A peak of 2,400,000 needs 2,640,000 and gets 4,000,000.
double scaleTop(const std::vector<SeriesPoint>& down, const std::vector<SeriesPoint>& up)
{
    std::optional<double> peak;
    for (const auto* points : {&down, &up})
        for (const SeriesPoint& point : *points)
            peak = std::max(peak.value_or(point.value), point.value);
    // Peaks of up to 10,000, and empty series, share this floor. It needs 11,000, so the smallest
    // scale returned is 25,000.
    const double base = peak && *peak > 10000 ? *peak : 10000;
    const double wanted = base * 1.1;
    // Above the last step the scale follows the peak itself: 950,000,000 needs 1,045,000,000,
    // which is past the ladder, and gets 1,140,000,000.
    if (wanted > ladder.back())
        return base * 1.2;
    // Taking the first match gives the smallest fitting step only because the ladder is in
    // ascending order.
    for (double step : ladder)
        if (step >= wanted)
            return step;
    return ladder.back();
}

// Splits the formatted rate at white space and keeps the first and last words, so the number and
// unit can be shown apart. A text of one word gives an empty unit.
std::pair<std::string, std::string> readingParts(std::optional<double> bytesPerSecond)
{
    const std::string text = bytesPerSecond ? Format::rate(*bytesPerSecond) : std::string(enDash) + " KB/s";
    std::vector<std::string> parts;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        parts.push_back(word);
    if (parts.empty())
        return {std::string(enDash), std::string()};
    return {parts.front(), parts.size() > 1 ? parts.back() : std::string()};
}

std::string totalText(double bytes)
{
    // Written as a negation so that NaN, which fails every comparison, also gives the dash.
    if (!(bytes > 0))
        return std::string(enDash);
    // Whole bytes; a value too large for the counter reads as the largest.
    const double whole = std::min(bytes, 1.8e19);
    // The cap of 1.8e19 lies just below 2^64, about 1.845e19. Converting a larger double to a
    // 64-bit integer would be undefined.
    return Format::disk(static_cast<std::uint64_t>(whole));
}

std::string noTalkersText(const std::vector<AppGroup>& apps)
{
    return anyAppReading(apps) ? tr("No app is moving data right now.") : tr("Reading each app's traffic\u2026");
}

std::string noOpenPortsText(const Snapshot& snapshot)
{
    // An empty port list alone can't tell "none" from "not looked yet", so an app's traffic
    // reading also counts as a sign that readings have come in.
    return !snapshot.ports.empty() || anyAppReading(snapshot.apps)
               ? tr("None of your apps is listening for other devices.")
               : tr("Looking for open ports\u2026");
}

std::string loopbackNote(const std::vector<ListeningPort>& ports)
{
    // Cannot wrap below zero, because openCount() counts a subset of the same list.
    const std::size_t local = ports.size() - openCount(ports);
    if (local == 0)
        return {};
    if (local == 1)
        return tr("1 more port is open only to this Mac itself, which is how dev servers and apps talk to their "
                  "own helpers.");
    return trf("%lld more ports are open only to this Mac itself, which is how dev servers and apps talk to "
               "their own helpers.",
               local);
}

// Takes each port it is given without looking at openToNetwork, so the caller's list decides what
// is grouped. Ports 3000 of pid 7, 5432 of pid 9 and 3001 of pid 7 give pid 7 with 3000 and 3001,
// then pid 9 with 5432. Name and folder come from a process's first port.
std::vector<PortGroup> grouped(const std::vector<ListeningPort>& ports)
{
    std::vector<PortGroup> groups;
    for (const ListeningPort& port : ports) {
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const PortGroup& group) { return group.pid == port.pid; });
        if (found == groups.end()) {
            groups.push_back({port.pid, port.processName, port.workingFolder, {}});
            // push_back may move the vector's storage, which makes the old iterator unusable, so
            // it is taken again.
            found = std::prev(groups.end());
        }
        found->ports.push_back(port.port);
    }
    return groups;
}

std::string portList(const std::vector<int>& ports)
{
    std::string text;
    for (std::size_t i = 0; i < std::min(ports.size(), listedPorts); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(ports[i]);
    // The ellipsis appears from the fourth port on; exactly three ports are listed without it.
    if (ports.size() > listedPorts)
        text += "\u2026";
    return text;
}

PortRow portRow(const PortGroup& group, const Snapshot& snapshot, const std::string& home)
{
    const AppGroup* owner = nullptr;
    const ProcessSample* process = nullptr;
    // Finds the process by pid together with the group that holds it. Both pointers refer into the
    // snapshot and stay null when the process is not in it.
    for (const AppGroup& candidate : snapshot.apps) {
        for (const ProcessSample& sample : candidate.processes)
            if (sample.pid == group.pid) {
                owner = &candidate;
                process = &sample;
                break;
            }
        // The inner break leaves only the loop over processes; this one ends the search over
        // groups.
        if (owner)
            break;
    }
    PortRow row;
    row.title = group.name;
    if (process)
        if (auto match = snapshot.guide.find(process->id()); match != snapshot.guide.end())
            row.title = match->second.entry.displayName;
    // The added slash keeps a sibling folder whose name merely begins like the home folder from
    // matching. An empty home would turn the prefix into "/" and match any absolute path, and the
    // size check rules out the home folder itself, which has no name below it to show.
    if (!home.empty() && group.folder && group.folder->starts_with(home + "/") &&
        group.folder->size() > home.size() + 1)
        row.subtitle = trf("Running in your \u201C%@\u201D folder", lastComponent(*group.folder));
    else if (!owner)
        row.subtitle.clear();
    else if (owner->kind == AppGroup::Kind::app)
        row.subtitle = trf("Part of %@", owner->name);
    else
        row.subtitle = owner->name;
    // Independent of the subtitle: a process running in a home folder still gets the icon of the
    // app that owns it.
    if (owner && owner->kind == AppGroup::Kind::app)
        row.iconPath = owner->bundlePath;
    row.portList = portList(group.ports);
    return row;
}

} // namespace quorvel::networkScreen
