#pragma once
// The Privacy page: what the app sends over the network (only the update check, not set up here), what it
// keeps on this computer and what it costs, the permissions it holds, and Delete History.

#include "QuorvelApp/Settings/SettingsContext.hpp"

#include <QWidget>

#include <cstdint>

namespace quorvel {

class SettingRow;

class PrivacySettings : public QWidget {
public:
    explicit PrivacySettings(SettingsContext context, QWidget* parent = nullptr);

    // Empties the history after the confirmation: "History deleted" and the new size, or, when the store
    // refused, a failure toast with the size left as it was.
    void deleteHistory();
    std::uint64_t historySize() const { return historySize_; }

private:
    void follow();

    SettingsContext context_;
    std::uint64_t historySize_ = 0;
    SettingRow* history_ = nullptr;
    SettingRow* cost_ = nullptr;
    SettingRow* helper_ = nullptr;
};

} // namespace quorvel
