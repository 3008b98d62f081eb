// The answers about the present: memory (judged over the last week), battery (with where the energy went),
// storage, network and what the machine is doing right now.

#include "QuorvelCore/Ask/AskEngine.hpp"

#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Seven days in seconds. memory() subtracts it from now_, so both must count in seconds.
constexpr double week = 604800;
// Fewer watched minutes than this say nothing about whether memory is enough.
constexpr long long fewestWatchedMinutes = 120;
// Compared with an app's download and upload rates added together. An app exactly at this sum
// already counts as busy.
constexpr double busyNetworkRate = 1024;

// A share rounded half away from zero, in digits, with "%".
std::string percent(double share)
{
    return Format::percent(share, false);
}

AskSource nowSource(std::string label, std::optional<std::string> bundlePath = std::nullopt)
{
    return AskSource{AskSource::Now{}, std::move(label), std::move(bundlePath)};
}

AskAnswer withOneSource(std::string text, AskSource source)
{
    AskAnswer answer;
    answer.text = std::move(text);
    answer.sources = {std::move(source)};
    return answer;
}

// Stands in for an answer when a sample is absent, as in storage() and network(). isAnswer is set
// to false so that a caller can tell this text from a real answer, and no source is named.
AskAnswer notMeasured(std::string text)
{
    AskAnswer answer;
    answer.text = std::move(text);
    answer.isAnswer = false;
    return answer;
}

// The separator goes in only once there is text before it, so one item stands without a comma and
// an empty list gives an empty string.
std::string joinedWithCommas(const std::vector<std::string>& items)
{
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : ", ") + item;
    return joined;
}

} // namespace

// Judges from the pressure minutes History holds for the last week; how much is in use at the
// moment is added as a sentence but never sways the judgement.
AskAnswer AskEngine::memory() const
{
    const MemorySample& memory = snapshot_.system.memory;
    std::string nowSentence =
        trf("Right now %@ of %@ is in use.", Format::memory(memory.used), Format::memory(memory.total));
    double weekStart = now_ - week;
    PressureMinutes minutes = history_ ? history_->pressureMinutes(weekStart, now_) : PressureMinutes{};
    long long watched = minutes.normal + minutes.warning + minutes.critical;
    // At 119 watched minutes the answer stops at the present use; from 120 on it goes on to judge.
    // The early return also keeps zero out of the divisions below.
    if (watched < fewestWatchedMinutes)
        return withOneSource(
            AskText::sentences(
                {nowSentence, tr("Quorvel needs a few hours of history before it can say whether "
                                 "this Mac has enough memory.")}),
            nowSource(tr("Memory, right now")));

    // Format::duration gets seconds here, hence the factor: 120 watched minutes go in as 7200.
    std::string watchedTime = Format::duration(static_cast<double>(watched) * 60);
    double critical = static_cast<double>(minutes.critical) / static_cast<double>(watched) * 100;
    double pressured =
        static_cast<double>(minutes.warning + minutes.critical) / static_cast<double>(watched) * 100;
    std::string judgement;
    // Critical minutes count in both shares, so the harsher test has to come first. Of 1000
    // watched minutes, 50 critical give 5% and a "Yes". With 40 critical and 160 warning, critical
    // is 4% but pressured is 20%, which is "tight". With 40 critical and 100 warning, pressured is
    // 14%, so memory was comfortable 86% of the time.
    if (critical >= 5)
        judgement =
            trf("Yes, more memory would help. Over the %@ Quorvel has watched, memory was badly short %@ "
                "of the time.",
                watchedTime, percent(critical));
    else if (pressured >= 20)
        judgement =
            trf("It's tight. Over the %@ Quorvel has watched, memory was under pressure %@ of the time, "
                "so closing a heavy app helps on busy days.",
                watchedTime, percent(pressured));
    else
        judgement = trf("No. Over the %@ Quorvel has watched, memory was comfortable %@ of the time.",
                        watchedTime, percent(100 - pressured));
    // The source carries the same bounds the minutes were read with, so it points at the very span
    // that was judged.
    return withOneSource(
        AskText::sentences({judgement, nowSentence}),
        AskSource{AskSource::History{weekStart, now_}, tr("From History, the last 7 days"), std::nullopt});
}

// Builds up to three sentences: charge, where the energy went, and health. The last two stay empty
// when their data is absent, and AskText::sentences leaves empty parts out.
AskAnswer AskEngine::battery() const
{
    const std::optional<BatterySample>& battery = snapshot_.system.battery;
    // A Mac without a battery gets a full answer with a source, unlike an absent disk or network
    // sample, which goes through notMeasured().
    if (!battery)
        return withOneSource(tr("This Mac has no battery."), nowSource(tr("Your Mac, right now")));

    std::string charge = percent(battery->percent);
    std::string chargeSentence;
    // The time left is mentioned only on battery power and only from one minute up; without a
    // usable estimate the charge stands alone.
    if (!battery->onBattery)
        chargeSentence = trf("Your Mac is plugged in, at %@.", charge);
    else if (battery->minutesToEmpty && *battery->minutesToEmpty >= 1)
        chargeSentence = trf("The battery is at %@, with about %@ left.", charge,
                             Format::timeLeft(*battery->minutesToEmpty));
    else
        chargeSentence = trf("The battery is at %@.", charge);

    // The energy window follows the power state. On battery it starts at the unplugging if that
    // time is known, otherwise 21600 seconds (6 hours) back; plugged in, it starts 86400 seconds
    // (24 hours) back. The sentence below must choose its wording by the same two conditions, or
    // it would name the wrong span.
    bool sinceUnplug = battery->onBattery && battery->unpluggedAt;
    double windowStart = sinceUnplug          ? *battery->unpluggedAt
                         : battery->onBattery ? now_ - 21600
                                              : now_ - 86400;
    AskSource source = nowSource(tr("Battery, right now"));
    std::string energySentence;
    if (history_) {
        std::vector<AppTotal> top = history_->topApps(windowStart, now_, 3, false, now_);
        // Apps without measurable energy are dropped after the limit of three was applied, so the
        // list can be shorter than three or empty.
        std::erase_if(top, [](const AppTotal& total) { return !(total.energyMJ > 0); });
        // The divisor is the energy of the whole window, not of the listed apps, so the shares
        // need not add up to 100: an app with 300 of 1200 shows as 25%. The test for a total above
        // zero guards that division.
        double total = history_->totalEnergyMJ(windowStart, now_, now_);
        if (total > 0 && !top.empty()) {
            std::vector<std::string> apps;
            for (const AppTotal& app : top)
                apps.push_back(trf("%@ (%@)", app.app.name, percent(app.energyMJ / total * 100)));
            std::string list = joinedWithCommas(apps);
            energySentence = sinceUnplug ? trf("Since you unplugged, the most energy went to %@.", list)
                             : battery->onBattery
                                 ? trf("Over the last 6 hours, the most energy went to %@.", list)
                                 : trf("Over the last 24 hours, the most energy went to %@.", list);
            // The source moves from "right now" to History only when an energy sentence was
            // written. Its range and the two clock times come from the same window, and the first
            // app of the list lends its bundle path.
            source =
                AskSource{AskSource::History{windowStart, now_},
                          trf("From History, %@–%@", clock(windowStart, *calendar_), clock(now_, *calendar_)),
                          top.front().app.bundlePath};
        }
    }
    std::string health = battery->healthPercent
                             ? trf("Battery health is %@.", percent(*battery->healthPercent))
                             : std::string();
    return withOneSource(AskText::sentences({chargeSentence, energySentence, health}), std::move(source));
}

AskAnswer AskEngine::storage() const
{
    const std::optional<DiskSample>& disk = snapshot_.system.disk;
    if (!disk)
        return notMeasured(tr("Quorvel couldn't read this Mac's storage."));
    // A total of zero is raised to 1 so that the division stays defined. Both sides become double
    // first, as whole-number division would lose the fraction.
    double free =
        static_cast<double>(disk->free) / static_cast<double>(std::max<std::uint64_t>(disk->total, 1)) * 100;
    // The limits belong to the better grade: 25 of 500 free is exactly 5% and reads as "getting
    // low", 60 of 500 is exactly 12% and reads as "plenty".
    std::string judgement =
        free < 5    ? tr("That is very little: macOS needs room to work, so it's worth making space.")
        : free < 12 ? tr("That is getting low.")
                    : tr("That is plenty.");
    return withOneSource(
        AskText::sentences(
            {trf("%@ of %@ is free.", Format::disk(disk->free), Format::disk(disk->total)), judgement}),
        nowSource(tr("Storage, right now")));
}

AskAnswer AskEngine::network() const
{
    // A rate that wasn't measured counts as zero, so an app with a known rate in one direction can
    // still be listed.
    auto traffic = [](const AppGroup& group) {
        return group.netInBps.value_or(0) + group.netOutBps.value_or(0);
    };
    std::vector<const AppGroup*> busy;
    for (const AppGroup& group : snapshot_.apps)
        if (traffic(group) >= busyNetworkRate)
            busy.push_back(&group);
    // Apps with equal traffic keep the snapshot's order, so the wording doesn't depend on how the
    // sort treats ties. The first app after sorting also supplies the bundle path of the source.
    std::stable_sort(busy.begin(), busy.end(),
                     [&](const AppGroup* a, const AppGroup* b) { return traffic(*a) > traffic(*b); });

    const std::optional<NetworkSample>& network = snapshot_.system.network;
    // The rates of the whole Mac come from this sample, so without it there is no answer even if
    // single apps have rates.
    if (!network)
        return notMeasured(tr("Quorvel hasn't measured the network yet. Ask again in a few seconds."));

    std::string rates = trf("Right now your Mac is downloading %@ and uploading %@.",
                            Format::rate(network->inBps), Format::rate(network->outBps));
    std::string who;
    if (busy.empty()) {
        // Traffic can flow while no single app reaches the busy rate; the answer then points to
        // the Network view instead of naming one.
        who = tr("Open Network to see which apps are behind it.");
    } else {
        std::vector<std::string> apps;
        for (size_t i = 0; i < busy.size() && i < 3; ++i)
            apps.push_back(trf("%@ (%@ down, %@ up)", busy[i]->name,
                               Format::rate(busy[i]->netInBps.value_or(0)),
                               Format::rate(busy[i]->netOutBps.value_or(0))));
        who = trf("Most of it is %@.", joinedWithCommas(apps));
    }
    return withOneSource(
        AskText::sentences({rates, who}),
        nowSource(tr("Network, right now"), busy.empty() ? std::nullopt : busy.front()->bundlePath));
}

AskAnswer AskEngine::rightNow() const
{
    std::vector<std::string> parts;
    // When something is wrong the detail replaces the headline, which is used only if there is no
    // detail, and the safety note follows. When all is good both headline and detail are given. An
    // absent note becomes an empty part and is dropped at the end.
    if (verdict_.state != HealthState::allGood) {
        parts.push_back(verdict_.detail.empty() ? verdict_.headline : verdict_.detail);
        parts.push_back(verdict_.safetyNote.value_or(""));
    } else {
        parts.push_back(verdict_.headline);
        parts.push_back(verdict_.detail);
    }
    for (size_t i = 0; i < verdict_.normalBusy.size() && i < 2; ++i)
        parts.push_back(trf("%@, and that's normal.", verdict_.normalBusy[i]));

    std::vector<std::string> busiest;
    // Takes the first three apps with a CPU share of at least 1 in the order the snapshot lists
    // them; nothing is sorted here.
    for (const AppGroup& group : snapshot_.apps)
        if (group.cpuShare >= 1 && busiest.size() < 3)
            busiest.push_back(group.name + " " + percent(group.cpuShare));
    if (!busiest.empty())
        parts.push_back(trf("Using the most right now: %@ of your Mac.", joinedWithCommas(busiest)));

    // The format's %lld needs a long long, so the temperature is rounded to the nearest whole
    // degree first: 61.5 becomes 62.
    if (std::optional<double> celsius = snapshot_.system.heat.cpuCelsius)
        parts.push_back(trf("The chip is at %lld°.", static_cast<long long>(std::llround(*celsius))));

    std::optional<std::string> bundlePath;
    // The verdict names its subject by text, so the app is found by an exact comparison of names
    // and the first one wins. With no match the source has no bundle path.
    if (verdict_.subject)
        for (const AppGroup& group : snapshot_.apps)
            if (group.name == *verdict_.subject) {
                bundlePath = group.bundlePath;
                break;
            }
    return withOneSource(AskText::sentences(parts), nowSource(tr("Your Mac, right now"), bundlePath));
}

} // namespace quorvel
