#pragma once
// What the report sheet offers and how its PDF is laid out: the tick-box rows with the option each one
// switches and why a row cannot be used, and the page the report is printed on. Qt-free.

#include "QuorvelCore/Report/ReportBuilder.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::reportSheet {

// One tick-box row: its title, the option it switches, whether it starts its group and, when it cannot be
// used, why.
struct CheckRow {
    std::string title;
    bool ReportBuilder::Options::*option = nullptr;
    bool first = false;
    std::optional<std::string> unavailable;
};
// The "Include" rows and the "Personal details" rows.
std::vector<CheckRow> includeRows();
std::vector<CheckRow> personalRows(const ReportBuilder::Personal& personal);

// A row shows ticked only when it can be used and its option is on.
bool showsTicked(const CheckRow& row, const ReportBuilder::Options& options);
// A click flips the row's option; a row that cannot be used changes nothing.
ReportBuilder::Options clicked(const CheckRow& row, ReportBuilder::Options options);

// The one page the PDF is printed on, in points: A4 wide, text 48 points in from every edge, and as tall as
// the text needs (at least A4), so a long report grows the page instead of being cut.
struct Page {
    double width = 0;
    double height = 0;
    double margin = 0;
    double textWidth = 0;
    friend bool operator==(const Page&, const Page&) = default;
};
Page page(double textHeight);

// The name the save panel proposes.
inline constexpr const char* proposedFileName = "Quorvel report.pdf";

} // namespace quorvel::reportSheet
