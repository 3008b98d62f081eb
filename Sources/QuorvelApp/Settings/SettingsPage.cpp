/*
 * Builds the shared parts of the settings pages as plain Qt widgets. They are returned without a
 * parent, and the layout they are added to takes ownership. The callbacks given to toggle() and
 * button() are copied into the connection and live as long as the control; they must not be empty,
 * since they are called without a test.
 */
#include "QuorvelApp/Settings/SettingsPage.hpp"

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel::settingsPage {

QVBoxLayout* column(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return layout;
}

QWidget* heading(const std::string& title)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    // These 8 points add to the column's spacing of 10, so a heading stands 18 below the item
    // before it.
    layout->setContentsMargins(0, 8, 0, 0);
    auto* label = new TextLabel(q(title), Fonts::sectionTitle, Theme::label);
    label->setAccessibleDescription(QStringLiteral("heading"));
    layout->addWidget(label);
    return holder;
}

ToggleSwitch* toggle(bool on, const std::string& accessibleName, std::function<void(bool)> changed)
{
    auto* toggle = new ToggleSwitch(Theme::blue, q(accessibleName));
    // Set before the signal is connected, so showing the initial value does not call `changed`. A
    // later setChecked() that alters the value does.
    toggle->setChecked(on);
    QObject::connect(toggle, &QAbstractButton::toggled, toggle, [changed](bool value) { changed(value); });
    return toggle;
}

CapsuleButton* button(const std::string& title, CapsuleButtonStyle::Kind kind, CapsuleButtonStyle::Size size,
                      std::function<void()> pressed)
{
    CapsuleButtonStyle style;
    style.kind = kind;
    style.size = size;
    auto* button = new CapsuleButton(q(title), style);
    // The clicked signal's checked flag is dropped, as `pressed` takes no argument.
    QObject::connect(button, &QAbstractButton::clicked, button, [pressed] { pressed(); });
    return button;
}

QWidget* pair(QWidget* first, QWidget* second, int spacing)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(first, 0, Qt::AlignVCenter);
    row->addWidget(second, 0, Qt::AlignVCenter);
    return holder;
}

} // namespace quorvel::settingsPage
