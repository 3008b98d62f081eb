/*
 * Turns a snapshot into finished, localized strings without keeping any state. The three readings
 * take hasData and show an en dash as long as it is false, so a zero is not mistaken for a
 * measurement. The two notes work from the snapshot alone. StatusBar::refresh() calls all five
 * functions on every update.
 */
#include "QuorvelApp/Screens/Apps/StatusBarTexts.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::StatusBarTexts {

namespace {

const char* const enDash = "\u2013";

} // namespace

Item cpu(bool hasData, const Snapshot& snapshot)
{
    return {tr("CPU"), hasData ? Format::percent(snapshot.system.cpu.total, false) : enDash};
}

Item memory(bool hasData, const Snapshot& snapshot)
{
    if (!hasData)
        return {tr("Memory"), enDash};
    // The value and unit are split so the units can be compared: 8 of 16 GB names GB once, while
    // 512 MB of 16 GB keeps both units.
    const MemorySample& memory = snapshot.system.memory;
    const Format::Parts used = Format::memoryParts(memory.used);
    const Format::Parts total = Format::memoryParts(memory.total);
    // "512 of 16 GB" would read as 512 GB: a used amount in another unit than the total keeps its own.
    const std::string usedText = used.unit == total.unit ? used.value : used.value + " " + used.unit;
    return {tr("Memory"), trf("%@ of %@", usedText, Format::memoryTotal(memory.total))};
}

Item energy(bool hasData, const Snapshot& snapshot)
{
    if (!hasData)
        return {tr("Energy"), enDash};
    // This tests whether a figure is present, not whether it is above zero, so a measured 0 W is
    // shown and the apps are not summed.
    if (const std::optional<double>& watts = snapshot.system.heat.systemWatts)
        return {tr("Energy"), Format::watts(*watts)};
    // A sum over rows that have no figure at all would claim 0 W; without a single figure there is nothing to add.
    std::optional<double> sum;
    // Groups without a figure are skipped: 1.5 W, none and 2 W give 3.5 W. The first figure turns
    // the empty sum into a number, so a lone 0 W still counts as a figure.
    for (const AppGroup& group : snapshot.apps)
        if (group.watts)
            sum = sum.value_or(0) + *group.watts;
    // The label changes with the source, because this sum covers the listed apps and not the whole
    // machine.
    return {tr("Energy, apps only"), sum ? Format::watts(*sum) : enDash};
}

Note trust(const Snapshot& snapshot)
{
    // The full case leaves the help empty, so its tooltip is empty as well. Any value other than
    // full or partial falls through to the note about estimates.
    if (snapshot.completeness == Completeness::full)
        return {tr("Click any app to see what it is, in plain English"), {}};
    if (snapshot.completeness == Completeness::partial)
        return {tr("Showing the busiest processes"),
                tr("This computer is running more processes than Quorvel lists at once, so the quietest ones are "
                   "left out.")};
    return {tr("macOS's own processes show estimates (\u2248)"),
            tr("Without the Full System Metrics helper, Quorvel reads exact numbers only for your own apps. You "
               "can install it in Settings \u203A Helper.")};
}

Note ownCost(const Snapshot& snapshot)
{
    const SelfCost& cost = snapshot.selfCost;
    return {trf("Quorvel is using %@%%", Format::oneDecimalIn(cost.cpuOfOneCore, Format::locale())),
            trf("Of one CPU core, averaged over the last minute. Memory: %@ of its own, not counting the shared "
                "libraries that ps adds in.",
                Format::memory(cost.footprint))};
}

} // namespace quorvel::StatusBarTexts
