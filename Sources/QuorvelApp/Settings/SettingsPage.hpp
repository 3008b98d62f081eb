#pragma once
// Pieces every settings page is made of: a section heading, a group of rows, switches and buttons.

#include "QuorvelApp/Design/ButtonStyles.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QVBoxLayout;

namespace quorvel {

class CapsuleButton;
class ToggleSwitch;

namespace settingsPage {

inline QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A page's column: leading-aligned, 10 points between items.
QVBoxLayout* column(QWidget* page);
// The section heading in the section font, 8 points of space above it.
QWidget* heading(const std::string& title);
// A switch tinted blue showing `on`; `changed` gets each new value.
ToggleSwitch* toggle(bool on, const std::string& accessibleName, std::function<void(bool)> changed);
CapsuleButton* button(const std::string& title, CapsuleButtonStyle::Kind kind, CapsuleButtonStyle::Size size,
                      std::function<void()> pressed);
// Widgets side by side, centred, `spacing` apart, as one trailing control.
QWidget* pair(QWidget* first, QWidget* second, int spacing);

} // namespace settingsPage
} // namespace quorvel
