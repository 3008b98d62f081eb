#pragma once
// The settings window: the settings view, 625 wide, its height following the page shown.

#include "QuorvelApp/Settings/SettingsContext.hpp"

#include <QWidget>

namespace quorvel {

class SettingsView;

class SettingsWindow : public QWidget {
public:
    explicit SettingsWindow(SettingsContext context, QWidget* parent = nullptr);

    SettingsView& view() const { return *view_; }

private:
    SettingsView* view_;
};

} // namespace quorvel
