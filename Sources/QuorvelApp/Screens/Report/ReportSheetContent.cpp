/*
 * Holds the sheet's rules apart from its widgets. Each row carries a pointer to the option it
 * stands for, so showing and flipping work the same way for all rows, and a separate calculation
 * sizes the PDF page.
 */
#include "QuorvelApp/Screens/Report/ReportSheetContent.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::reportSheet {

namespace {

constexpr double a4Width = 595;
constexpr double a4Height = 842;
constexpr double pageMargin = 48;

} // namespace

std::vector<CheckRow> includeRows()
{
    using Options = ReportBuilder::Options;
    return {{tr("Summary"), &Options::summary, true, std::nullopt},
            {tr("Right Now"), &Options::rightNow, false, std::nullopt},
            {tr("Last 4 Days"), &Options::lastDays, false, std::nullopt},
            {tr("Startup Items"), &Options::startupItems, false, std::nullopt},
            {tr("Hardware"), &Options::hardware, false, std::nullopt}};
}

std::vector<CheckRow> personalRows(const ReportBuilder::Personal& personal)
{
    using Options = ReportBuilder::Options;
    std::optional<std::string> noWifi;
    // Without a network name the row stays listed but carries a reason, which disables it.
    if (!personal.wifiName)
        noWifi = tr("Needs Location permission, which Quorvel doesn't ask for");
    return {{tr("Mac name"), &Options::macName, true, std::nullopt},
            {tr("Wi-Fi name"), &Options::wifiName, false, noWifi},
            {tr("Serial number"), &Options::serialNumber, false, std::nullopt}};
}

bool showsTicked(const CheckRow& row, const ReportBuilder::Options& options)
{
    // An unavailable row shows unticked even if its option is on; the option itself is not
    // cleared.
    return !row.unavailable && options.*row.option;
}

ReportBuilder::Options clicked(const CheckRow& row, ReportBuilder::Options options)
{
    if (!row.unavailable)
        options.*row.option = !(options.*row.option);
    return options;
}

Page page(double textHeight)
{
    // Rounding up keeps a fractional last line on the page. A height of 700.2 needs 701 + 96 = 797
    // and gets A4's 842; 1000.4 gives 1097.
    const double needed = std::ceil(std::max(textHeight, 0.0)) + 2 * pageMargin;
    return {a4Width, std::max(a4Height, needed), pageMargin, a4Width - 2 * pageMargin};
}

} // namespace quorvel::reportSheet
