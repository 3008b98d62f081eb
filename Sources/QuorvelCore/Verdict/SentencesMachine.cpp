// Heat, battery and disk findings, and the all-good texts.

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Verdict/SentenceNumbers.hpp"
#include "QuorvelCore/Verdict/Sentences.hpp"

#include <algorithm>

namespace quorvel::Sentences {

namespace {

// Multiplies a finding's score so that urgent findings sort ahead of milder ones measured on the
// same scale.
double factorFor(HealthState state)
{
    return state == HealthState::actNow ? 10 : 1;
}

void setGroup(Finding& finding, const std::optional<AppGroup>& top)
{
    if (!top)
        return;
    finding.groupID = top->id;
    finding.groupName = top->name;
}

// English joins clauses with commas and a final "and"; other languages use their list style.
std::string join(const std::vector<std::string>& items, bool lastIsClause)
{
    // An empty list gives an empty string and a single item is returned untouched, so everything
    // below can count on two items or more.
    if (items.empty())
        return {};
    if (items.size() == 1)
        return items.front();
    // If the list formatter returns nothing, the items are joined with plain commas, so no clause
    // is lost.
    if (Format::locale().language != "en") {
        std::string listed = Format::list(items);
        if (!listed.empty())
            return listed;
        std::string joined = items.front();
        for (size_t i = 1; i < items.size(); ++i)
            joined += ", " + items[i];
        return joined;
    }
    std::string joined = items.front();
    for (size_t i = 1; i + 1 < items.size(); ++i)
        joined += ", " + items[i];
    // Two verb phrases sharing a subject read "A and B", while a last item that is a clause of its
    // own gives "A, and B". Three items always read "A, B, and C".
    if (items.size() == 2 && !lastIsClause)
        return joined + " and " + items.back();
    return joined + ", and " + items.back();
}

// What the all-good text says about heat; nothing when nothing was read or the machine is hot.
std::optional<std::string> heatClauseOf(const SystemSample& system)
{
    const HeatSample& heat = system.heat;
    if (system.heatReadFailed)
        return std::nullopt;
    // A temperature takes precedence over the thermal level, which is consulted only when there is
    // no temperature. From 60° the text says warm, below that cool.
    if (heat.cpuCelsius)
        return *heat.cpuCelsius >= 60 ? tr("is warm, which is normal") : tr("is cool");
    // Without a temperature, a serious or critical level gets no clause, so the all-good text
    // stays silent about heat.
    if (heat.thermal == ThermalLevel::nominal || heat.thermal == ThermalLevel::fair)
        return tr("isn't running hot");
    return std::nullopt;
}

} // namespace

Finding heatFinding(HealthState state, double since, const HeatSample& heat,
                    const std::optional<AppGroup>& top, const std::optional<NormalBusyItem>& normal)
{
    // One of the three signs is enough. When none holds, the finding rests on the fans alone, and
    // fansOnly carries that to startedTitle and endedTitle, which then speak of fans instead of
    // heat.
    bool hot = (heat.cpuCelsius && *heat.cpuCelsius >= 90) || heat.thermal == ThermalLevel::serious ||
               heat.thermal == ThermalLevel::critical;
    std::optional<FanSample> fan = heat.fastestFan();

    Finding finding;
    finding.id = std::string(rawValue(RuleID::heat));
    finding.rule = RuleID::heat;
    finding.state = state;
    finding.since = since;
    setGroup(finding, top);
    finding.fansOnly = !hot;
    finding.safetyNote =
        tr("Macs slow themselves down near 100° to stay safe. Give it air and it cools off.");

    if (state == HealthState::actNow)
        finding.headline = tr("Your Mac is too hot and is slowing itself down.");
    else
        finding.headline = hot ? tr("Your Mac is running hot.") : tr("Your fans are working hard.");

    std::vector<std::string> sentences;
    if (heat.cpuCelsius) {
        long long celsius = roundedInteger(*heat.cpuCelsius);
        sentences.push_back(hot ? trf("The chip is at %lld°.", celsius)
                                : trf("The chip is at %lld°, which is safe.", celsius));
    }
    // A fan that reports 0 rpm is standing still and gets no sentence.
    if (fan && fan->rpm > 0)
        sentences.push_back(trf("The fans are at %@ rpm.", Format::rpm(fan->rpm)));
    // At most one source of load is named. Known background work using at least half a core goes
    // before the top app, so the reader isn't pointed at an app while normal work explains the
    // heat.
    if (normal && normal->cpuOfOneCore >= 50)
        sentences.push_back(trf("%@, which is normal and stops on its own.", normal->title));
    else if (top)
        sentences.push_back(trf("%@ is using the most right now.", top->name));
    for (size_t i = 0; i < sentences.size(); ++i)
        finding.detail += (i ? " " : "") + sentences[i];

    // Degrees above 70 and the fan's place in its range add up to the score. At 95° with the fan
    // at full speed that is 25 + 100 = 125, or 1250 when the state is actNow. A missing
    // temperature adds nothing.
    double load = heat.cpuCelsius ? std::max(*heat.cpuCelsius - 70, 0.0) : 0;
    // The range must not be empty, or the division below would be by zero. A speed under the
    // minimum adds nothing and one over the maximum counts as 100.
    if (fan && fan->minRPM < fan->maxRPM) {
        double position = (fan->rpm - fan->minRPM) / (fan->maxRPM - fan->minRPM);
        if (position > 0)
            load += std::min(position, 1.0) * 100;
    }
    // The floor of 20 gives a finding with little or no measured load a usable rank.
    // VerdictEngine::order may still lower the score afterwards.
    finding.score = factorFor(state) * std::max(20.0, load);

    if (hot)
        finding.shortText =
            heat.cpuCelsius ? trf("%lld° and fans up", roundedInteger(*heat.cpuCelsius)) : tr("Running hot");
    else
        finding.shortText = fan ? trf("Fans at %@ rpm", Format::rpm(fan->rpm)) : tr("Fans up");
    return finding;
}

Finding batteryFinding(HealthState state, double since, double perHour, const BatterySample& battery,
                       const std::optional<AppGroup>& top)
{
    long long hourly = roundedInteger(perHour);
    long long left = roundedInteger(battery.percent);

    Finding finding;
    finding.id = std::string(rawValue(RuleID::batteryDrain));
    finding.rule = RuleID::batteryDrain;
    finding.state = state;
    finding.since = since;
    setGroup(finding, top);
    // The hourly loss is itself the score: 22 % an hour scores 22 as needsLook and 220 as actNow.
    // The unrounded rate is used, while the texts show whole percents.
    finding.score = factorFor(state) * perHour;
    finding.headline = tr("Your battery is draining fast.");
    finding.detail = trf("It's dropping about %lld%% an hour, with %lld%% left.", hourly, left);
    // The top row may have no power reading at all, because topByPower counts an absent one as
    // zero. Requiring more than half a watt avoids blaming an app that draws next to nothing.
    if (top && top->watts && *top->watts > 0.5)
        finding.detail += " " + trf("%@ is using the most energy.", top->name);
    finding.shortText = trf("About %lld%% an hour", hourly);
    return finding;
}

Finding diskFinding(HealthState state, const DiskSample& disk, double since)
{
    std::string free = Format::disk(disk.free);

    Finding finding;
    finding.id = std::string(rawValue(RuleID::diskSpace));
    finding.rule = RuleID::diskSpace;
    finding.state = state;
    finding.since = since;
    // Disk scores are fixed instead of measured. An urgent one at 300 sorts ahead of an urgent
    // battery drain of 25 % an hour, which scores 250.
    finding.score = state == HealthState::actNow ? 300 : 30;
    finding.headline =
        state == HealthState::actNow ? tr("Your disk is almost full.") : tr("Your disk is getting full.");
    finding.detail = trf("%@ is free of %@. macOS needs room to work, so apps may slow down or stop saving.",
                         free, Format::disk(disk.total));
    finding.shortText = trf("%@ free", free);
    finding.action = FixAction{FixAction::ShowStorage{}, tr("Open Storage"), std::nullopt};
    return finding;
}

const std::string& allGoodHeadline()
{
    // Translated on the first call and kept until the program ends, so the returned reference
    // stays valid and a later change of language doesn't alter the text.
    static const std::string text = tr("Your Mac is fine. Nothing needs you.");
    return text;
}

const std::string& busyButFineHeadline()
{
    static const std::string text = tr("Your Mac is busy, but nothing needs you.");
    return text;
}

std::string allGoodDetail(const Snapshot& snapshot, const Calendar& calendar)
{
    double cpu = snapshot.system.cpu.total;
    bool cpuRead = !snapshot.system.cpuReadFailed;
    // Without a process list nothing can be said about which apps are or are not behind the load.
    bool processesRead = snapshot.completeness != Completeness::listingFailed;

    // VerdictEngine::build switches to busyButFineHeadline at the same 60, so the two limits have
    // to move together to keep headline and detail in agreement.
    if (cpu >= 60 && processesRead) {
        std::string percent = percentText(cpu);
        // Load that belongs to no listed app is checked first, so from 20 upwards the short-tasks
        // text is chosen even when normal background work is running too.
        if (snapshot.unattributedCPU() >= 20)
            return trf(
                "It's working at %@, mostly on many short tasks that start and finish in seconds, so no "
                "single app is behind it.",
                percent);
        if (snapshot.normalBusy.empty())
            return trf(
                "It's working at %@, spread across several apps. None of them has been at it long enough "
                "to call out.",
                percent);
        return trf("It's working at %@, mostly on background work that finishes on its own.", percent);
    }

    std::vector<std::string> clauses;
    if (auto heatClause = heatClauseOf(snapshot.system))
        clauses.push_back(*heatClause);
    // A memory reading that failed leaves neutral zeros behind, which say nothing about room to spare.
    if (snapshot.system.memory.pressure == MemoryPressure::normal && !snapshot.system.memoryReadFailed)
        clauses.push_back(tr("has plenty of memory"));

    if (!snapshot.normalBusy.empty()) {
        // Background work goes to the front because it explains the most. All clauses here share
        // "Your Mac" as subject, hence false for the last argument.
        clauses.insert(clauses.begin(), tr("is doing background work that finishes on its own"));
        return trf("Your Mac %@.", join(clauses, false));
    }

    std::string sentence;
    if (clauses.empty() && cpuRead && processesRead) {
        // Without a heat or memory clause "Your Mac" would have no verb of its own; the last clause is a
        // sentence by itself.
        sentence = cpu < 25 ? tr("Nothing is working hard.") : tr("Nothing has been busy long enough to need you.");
    } else {
        // This clause has its own subject, so it has to come last: "Your Mac is cool, has plenty
        // of memory, and nothing is working hard."
        if (cpuRead && processesRead)
            clauses.push_back(cpu < 25 ? tr("nothing is working hard")
                                       : tr("nothing has been busy long enough to need you"));
        // Reached when the CPU or process reading failed and neither heat nor memory has anything
        // to say. The detail then stays empty.
        if (clauses.empty())
            return {};
        sentence = trf("Your Mac %@.", join(clauses, true));
    }
    // Only a CPU reading that succeeded and lies below 25 earns the "quiet" opening.
    if (cpu >= 25 || !cpuRead)
        return sentence;
    return trf("It's a quiet %@. %@", partOfDay(snapshot.at, calendar), sentence);
}

std::string partOfDay(double unixSeconds, const Calendar& calendar)
{
    // An hour that can't be determined counts as noon and gives "afternoon". Hours 22 to 4 match
    // none of the ranges and fall through to "night".
    const int hour = calendar.hourOfDay(unixSeconds).value_or(12);
    if (hour >= 5 && hour <= 11)
        return tr("morning");
    if (hour >= 12 && hour <= 16)
        return tr("afternoon");
    if (hour >= 17 && hour <= 21)
        return tr("evening");
    return tr("night");
}

} // namespace quorvel::Sentences
