#pragma once
// The Helper page: what the privileged helper adds, its state in words and the one action that fits it
// (install, approve, repair or remove), with a repair row once it has been installed.

#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelApp/Settings/SettingsContext.hpp"

#include <QWidget>

class QTimer;

namespace quorvel {

class GroupList;
class TextLabel;

class HelperSettings : public QWidget {
public:
    explicit HelperSettings(SettingsContext context, QWidget* parent = nullptr);

    // Rebuilds the rows for the client's state; the page follows the client while it is shown.
    void follow();

private:
    void pressStatusButton();

    SettingsContext context_;
    GroupList* group_ = nullptr;
    TextLabel* closing_ = nullptr;
    QWidget* rows_ = nullptr;
    HelperClient::State shown_;
    bool shownWorking_ = false;
    bool built_ = false;
};

} // namespace quorvel
