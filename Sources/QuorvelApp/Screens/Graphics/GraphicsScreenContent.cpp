/*
 * Turns a snapshot's graphics data into the figures and sentences of the screen, without touching
 * any widget or keeping state. users() comes first: it ranks the apps and fits their shares to the
 * chip's total, and both unassigned() and the headline build on its result. The neural texts work
 * from a NeuralState that the caller fills. Returned users and groups point into the caller's app
 * list and are valid only as long as that list is unchanged.
 */
#include "QuorvelApp/Screens/Graphics/GraphicsScreenContent.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Grouping/Phrases.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <set>

namespace quorvel::graphicsScreen {

namespace {

// Lowest share, in percent, at which an app is listed. It is tested before scaling, so a listed
// share can end up below it.
inline constexpr double listedFrom = 0.5;

// An app is named only if it leads clearly; otherwise the wording follows the total load.
std::string title(const std::vector<User>& listed, const std::optional<GPUSample>& gpu)
{
    if (!gpu)
        return tr("This Mac doesn't report its graphics use.");
    const double g = gpu->percent;
    // The leader needs 40 percent of the total load and at least 5 points. At a load of 50 it
    // needs 20; at a load of 8 the floor of 5 applies, since 40 percent would be just 3.2.
    if (!listed.empty() && listed.front().percent >= std::max(5.0, 0.4 * g))
        return trf("%@ is the main graphics user.", Phrases::shortName(listed.front().group->name));
    if (g < 15)
        return tr("The graphics chip is almost idle.");
    if (g < 40)
        return tr("The graphics chip is doing light work.");
    // Busy with no one app behind it: many apps share the work, or the system's own drawing does.
    return g >= 85 ? tr("The graphics chip is working hard, spread across several apps.")
                   : tr("The graphics chip is busy, spread across several apps.");
}

// Names one holder, or the first two in app-list order when there are more.
std::string neuralSentence(const NeuralState& neural)
{
    if (neural.users.empty())
        return tr("Nothing is using the Neural Engine right now.");
    if (neural.users.size() == 1)
        return trf("%@ has the Neural Engine open.", neural.users.front()->name);
    return trf("%@ have the Neural Engine open.", Format::list({neural.users[0]->name, neural.users[1]->name}));
}

} // namespace

// Returns the apps by falling share, with equal shares left in snapshot order. The shares are
// adjusted so that they don't add up to more than the chip's own reading.
std::vector<User> users(const std::vector<AppGroup>& apps, const std::optional<GPUSample>& gpu)
{
    std::vector<User> listed;
    for (const AppGroup& group : apps)
        if (group.gpuPercent && *group.gpuPercent >= listedFrom)
            listed.push_back({&group, *group.gpuPercent});
    std::stable_sort(listed.begin(), listed.end(), [](const User& a, const User& b) { return a.percent > b.percent; });
    double sum = 0;
    for (const User& user : listed)
        sum += user.percent;
    // Shares are only ever scaled down. With the chip at 30 and apps at 40 and 20, the sum is 60
    // and the apps become 20 and 10. If the apps add up to less than the chip, they stay as
    // measured and the gap goes to unassigned().
    if (gpu && sum > 0 && gpu->percent < sum)
        for (User& user : listed)
            user.percent = gpu->percent * user.percent / sum;
    return listed;
}

// Expects the list from users(). With the chip at 50 and apps at 20 and 10 it gives 20.
double unassigned(const std::vector<User>& listed, const std::optional<GPUSample>& gpu)
{
    if (!gpu)
        return 0;
    double sum = 0;
    for (const User& user : listed)
        sum += user.percent;
    // After scaling, the sum can exceed the total by a rounding error; the clamp keeps that from
    // turning into a negative share.
    return std::max(gpu->percent - sum, 0.0);
}

// Unknown parts are left out together with their separator, so no stray dots appear.
std::string subtitle(const std::optional<std::string>& chipName, std::optional<int> gpuCores, bool hasNeuralEngine)
{
    std::vector<std::string> parts;
    if (chipName)
        parts.push_back(*chipName);
    if (gpuCores)
        parts.push_back(trf("%lld-core GPU", *gpuCores));
    if (hasNeuralEngine)
        parts.push_back(tr("Neural Engine"));
    if (parts.empty())
        return tr("No graphics chip reports its use");
    std::string joined = parts.front();
    for (size_t i = 1; i < parts.size(); ++i)
        joined += " \u00B7 " + parts[i];
    return joined;
}

// Status word, tone and detail change at the same loads, 40 and 85, with each limit belonging to
// the upper band. The tone warns only from 85.
PartHeaderContent header(const std::vector<AppGroup>& apps, const std::optional<GPUSample>& gpu,
                         const NeuralState& neural)
{
    PartHeaderContent content;
    const std::vector<User> listed = users(apps, gpu);
    content.title = title(listed, gpu);
    if (!gpu) {
        content.status = tr("Not available");
        content.tone = Tone::mute;
        content.detail = tr("Everything else in Quorvel still works.");
        return content;
    }
    const double g = gpu->percent;
    content.status = g >= 85 ? tr("Working hard") : g >= 40 ? tr("Busy") : tr("Light work");
    content.tone = g >= 85 ? Tone::warn : Tone::ok;
    const std::string level = g >= 85 ? tr("which is heavy") : g >= 40 ? tr("which is moderate") : tr("which is light work");
    content.detail = trf("The graphics chip is %@ busy, %@.", Format::percent(g, false), level);
    // Waits for the first finished check, because an empty user list before that would wrongly
    // read as nobody using the engine.
    if (neural.checked && neural.hasNeuralEngine)
        content.detail += " " + neuralSentence(neural);
    return content;
}

// The day's history takes precedence over the current holders whenever it is present, even if
// empty, matching the choice made by the list below the card.
std::string neuralCaption(const NeuralState& neural)
{
    if (neural.day) {
        const std::size_t count = neural.day->size();
        if (count == 1)
            return tr("Used by 1 app in the last 24 hours");
        if (count >= 2)
            return trf("Used by %lld apps in the last 24 hours", static_cast<long long>(count));
        return tr("Nothing has used it in the last 24 hours");
    }
    if (neural.users.size() == 1)
        return tr("Open in 1 app");
    if (neural.users.size() >= 2)
        return trf("Open in %lld apps", static_cast<long long>(neural.users.size()));
    return tr("No app has it open right now.");
}

// Entries are matched to running groups by name, not by id. Current use wins over being part of
// macOS; with neither, the row gets no second line.
std::optional<std::string> detailFor(const PowerLogImporter::NeuralEngineUse& entry, const NeuralState& neural)
{
    for (const AppGroup* group : neural.users)
        if (group->name == entry.name)
            return tr("Using it now");
    if (entry.isSystem)
        return tr("Part of macOS");
    return std::nullopt;
}

std::vector<PowerLogImporter::NeuralEngineUse> keptDay(std::vector<PowerLogImporter::NeuralEngineUse> entries)
{
    // Keeps entries from half a percent of the work upwards. The negated comparison also drops a
    // share that is not a number, which a plain "less than" test would keep.
    std::erase_if(entries, [](const auto& entry) { return !(entry.share >= 0.005); });
    if (entries.size() > listedUsers)
        entries.resize(listedUsers);
    return entries;
}

std::vector<const AppGroup*> groupsHolding(const std::vector<AppGroup>& apps, const std::vector<std::int32_t>& pids)
{
    // The set makes each lookup cheap and absorbs repeated pids. A group appears once however many
    // of its processes match, and pids that belong to no group are ignored.
    const std::set<std::int32_t> open(pids.begin(), pids.end());
    std::vector<const AppGroup*> holding;
    for (const AppGroup& group : apps)
        if (std::any_of(group.processes.begin(), group.processes.end(),
                        [&open](const ProcessSample& process) { return open.count(process.pid) > 0; }))
            holding.push_back(&group);
    return holding;
}

std::string byAppCaption(double gpuPercent)
{
    return trf("Share of the %@ in use", Format::percent(gpuPercent, false));
}

// Length of an app's bar relative to the top app: 10 against 40 gives 0.25. When the chip reads 0,
// scaling makes every share 0, and the floor of 0.001 turns 0/0 into an empty bar.
double meterValue(double percent, double firstPercent)
{
    return percent / (firstPercent <= 0.001 ? 0.001 : firstPercent);
}

std::string percentText(double percent)
{
    return Format::percent(percent, percent < 1);
}

} // namespace quorvel::graphicsScreen
