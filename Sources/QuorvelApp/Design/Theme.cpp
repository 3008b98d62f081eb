/*
 * Lists the theme's colours as pairs of name and value, built by hand into a new vector on each
 * call with no shared state. A colour missing from these lists is simply absent from the result.
 */
#include "QuorvelApp/Design/Theme.hpp"

namespace quorvel::Theme {

std::vector<std::pair<std::string_view, DynamicColor>> namedColors()
{
    // Each key repeats its constant's identifier, but the compiler checks only the value, so a
    // rename has to change both. The keys view string literals and outlive the returned vector.
    return {
        {"frame", frame},
        {"pane", pane},
        {"grouped", grouped},
        {"paneBorder", paneBorder},
        {"label", label},
        {"label2", label2},
        {"label3", label3},
        {"separator", separator},
        {"separator2", separator2},
        {"fill", fill},
        {"fill2", fill2},
        {"blue", blue},
        {"blueText", blueText},
        {"blueTint", blueTint},
        {"green", green},
        {"greenText", greenText},
        {"orange", orange},
        {"orangeText", orangeText},
        {"red", red},
        {"redText", redText},
        {"redTint", redTint},
        {"chartGrey", chartGrey},
        {"muteDot", muteDot},
        {"chartGrid", chartGrid},
        {"segmentOn", segmentOn},
        {"glass", glass},
        {"glassBorder", glassBorder},
        {"field", field},
        {"terminal", terminal},
        {"terminalBorder", terminalBorder},
        {"checkboxBorder", checkboxBorder},
        {"sheetDim", sheetDim},
        {"sheetBorder", sheetBorder},
    };
}

std::vector<std::pair<std::string_view, Rgba>> namedSideColors()
{
    // Keys drop the qualifier, so Side::text is listed as "text"; none repeats a key of
    // namedColors.
    return {{"text", Side::text},       {"icon", Side::icon},       {"value", Side::value},
            {"section", Side::section}, {"caption", Side::caption}, {"selected", Side::selected},
            {"card", Side::card},       {"pill", Side::pill}};
}

} // namespace quorvel::Theme
