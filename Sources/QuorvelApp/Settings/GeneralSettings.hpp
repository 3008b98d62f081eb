#pragma once
// The General page: open at login, the taskbar choice, how often the computer is checked while a window is
// open, how much history is kept, and the version with its update button.

#include "QuorvelApp/Settings/SettingsContext.hpp"

#include <QWidget>

#include <cstdint>

namespace quorvel {

class InlinePopUp;
class ToggleSwitch;
class TextLabel;

class GeneralSettings : public QWidget {
public:
    explicit GeneralSettings(SettingsContext context, QWidget* parent = nullptr);

    // Registers or removes the login item and shows what the system then holds; a refusal shows a toast.
    void setOpenAtLogin(bool wanted);
    bool openAtLogin() const { return openAtLogin_; }
    void chooseCheckEvery(double seconds);
    std::uint64_t historySize() const { return historySize_; }

private:
    InlinePopUp* makePeriodMenu();

    SettingsContext context_;
    bool openAtLogin_ = false;
    std::uint64_t historySize_ = 0;
    ToggleSwitch* loginSwitch_ = nullptr;
    InlinePopUp* period_ = nullptr;
};

} // namespace quorvel
