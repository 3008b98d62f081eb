/*
 * Turns model data into display strings and plain choices, so a view can compare two results and
 * draw them without further decisions. The verdict supplies the header and the culprit, the
 * caller's lookup adds the app row behind the finding, and the snapshot supplies tiles and busy
 * rows.
 */
#include "QuorvelApp/MenuBar/PopoverContent.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Verdict/HealthState.hpp"

#include <cmath>

namespace quorvel {

namespace {

const std::string dash = "\u2013";

std::string degrees(const std::optional<double>& celsius)
{
    if (!celsius)
        return dash;
    // Rounds to the nearest whole degree, so 71.6 reads 72°. The integer cast also turns a rounded
    // -0 into 0.
    return std::to_string(static_cast<long long>(std::round(*celsius))) + "\u00B0";
}

} // namespace

std::string PopoverContent::headlineText(const std::string& headline)
{
    if (!headline.empty() && headline.back() == '.')
        return headline.substr(0, headline.size() - 1);
    return headline;
}

std::string PopoverContent::shortTitle(const FixAction& action)
{
    if (std::holds_alternative<FixAction::ShowStorage>(action.kind))
        return tr("Open");
    // This compares translated text, so it matches only when the action's title came from the same
    // string in the same language.
    if (std::holds_alternative<FixAction::QuitProcess>(action.kind) && action.title == tr("Quit the Busy Tab"))
        return tr("Quit Tab");
    return tr("Quit");
}

PopoverContent PopoverContent::make(const Verdict& verdict, const Snapshot& snapshot, bool hasData,
                                    const GroupLookup& group)
{
    PopoverContent content;
    content.word = quorvel::word(verdict.state);
    content.headline = headlineText(verdict.headline);
    if (verdict.primary) {
        const Finding& finding = *verdict.primary;
        const std::optional<AppGroup> row = group(finding.groupID);
        Culprit culprit;
        culprit.finding = finding;
        culprit.name = finding.groupName.value_or(tr("Your Mac"));
        culprit.detail = finding.shortText;
        // A finding without a known app row, or with a system row, counts as the machine itself
        // and gets no bundle path.
        culprit.isThisMac = !row || row->isSystemRow();
        if (row && !culprit.isThisMac)
            culprit.bundlePath = row->bundlePath;
        // A fix wins over Show. With neither an action nor a group, the button stays none and its
        // title empty.
        if (finding.action) {
            culprit.button = Culprit::Button::fix;
            culprit.buttonTitle = shortTitle(*finding.action);
        } else if (finding.groupID) {
            culprit.button = Culprit::Button::show;
            culprit.buttonTitle = tr("Show");
        }
        content.culprit = culprit;
    }
    const SystemSample& system = snapshot.system;
    // Heat needs no hasData test, because a missing temperature already becomes a dash in degrees.
    content.tiles = {
        {tr("CPU"), hasData ? Format::percent(system.cpu.total, false) : dash},
        {tr("Memory"), hasData ? Format::memory(system.memory.used) : dash},
        {tr("Heat"), degrees(system.heat.cpuCelsius)},
    };
    for (std::size_t i = 0; i < snapshot.normalBusy.size() && i < 2; ++i) {
        const NormalBusyItem& item = snapshot.normalBusy[i];
        content.busy.push_back({item.title, item.trailing, item.progress, item.bundlePath});
    }
    return content;
}

} // namespace quorvel
