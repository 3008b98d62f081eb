#pragma once
// The Alerts page: how alerts reach the user (banner or notification, a sound, pausing during do-not-disturb)
// and how many rules are on, with a button to the Alerts screen where the rules are edited.

#include "QuorvelApp/Settings/SettingsContext.hpp"

#include <QWidget>

namespace quorvel {

class InlinePopUp;
class SettingRow;

class AlertSettings : public QWidget {
public:
    explicit AlertSettings(SettingsContext context, QWidget* parent = nullptr);

    void editRules();

private:
    void follow();

    SettingsContext context_;
    InlinePopUp* delivery_ = nullptr;
    SettingRow* rules_ = nullptr;
};

} // namespace quorvel
