#pragma once
// The settings window's frame: the product name with its version and "Check for Updates…", which stays
// disabled because this platform has no updater. Its pages come with the settings screens.

#include <QWidget>

namespace quorvel {

class SettingsStore;

class SettingsWindow : public QWidget {
public:
    explicit SettingsWindow(SettingsStore& settings, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
