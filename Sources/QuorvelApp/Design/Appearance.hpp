#pragma once
// Light or dark. Colours are resolved against one of these when a view paints; an appearance that is neither
// (unknown, high contrast) falls to light.

#include "QuorvelCore/Model/RawValue.hpp"

#include <array>
#include <string_view>

class QWidget;

namespace quorvel {

enum class Appearance { light, dark };

template <> struct RawValues<Appearance> {
    static constexpr std::array<std::pair<Appearance, std::string_view>, 2> table{{
        {Appearance::light, "light"},
        {Appearance::dark, "dark"},
    }};
};

// The appearance a widget draws in: the nearest explicit choice on it or an ancestor (the sidebar forces dark
// on its subtree), else the application's.
Appearance appearanceOf(const QWidget* widget);
// Pins the appearance of a widget and its descendants; they repaint.
void setAppearance(QWidget* widget, Appearance appearance);
// The application-wide appearance used where no ancestor chose one. Light until set.
Appearance applicationAppearance();
void setApplicationAppearance(Appearance appearance);

} // namespace quorvel
