#pragma once
// The Alerts screen: the newest alerts with their actions, every alert rule as a sentence whose numbers are
// pop-up menus, and how alerts are delivered. It keeps no data of its own: each part is drawn from the app
// model and rebuilt when the model announces a change; every choice goes back through the model. The
// do-not-disturb state behind "Pause during Focus" is read off the main thread when the screen opens, when
// pausing is switched on and when "Allow…" is clicked.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Model/AppServices.hpp"
#include "QuorvelApp/Model/KeyedLoad.hpp"

#include <QWidget>

#include <optional>

class QAbstractButton;

namespace quorvel {

class AppModel;
class Pane;

class AlertsScreen : public QWidget {
public:
    explicit AlertsScreen(AppModel& model, QWidget* parent = nullptr);

    Pane* pane() const { return pane_; }
    QAbstractButton* markAllButton() const { return markAll_; }
    // The do-not-disturb state last read; none until the first read is back.
    const std::optional<FocusState>& focusState() const { return focus_; }
    int focusReads() const { return focusLoad_.starts(); }

private:
    QWidget* buildRecent();
    QWidget* buildAlertRow(const AlertEvent& event, bool isFirst);
    QWidget* buildRules();
    QWidget* buildRuleRow(const AlertRule& rule, bool isFirst);
    QWidget* buildDelivery();
    void refreshHeader();
    void readFocus();

    AppModel& model_;
    Pane* pane_ = nullptr;
    QAbstractButton* markAll_ = nullptr;
    SectionBody recent_;
    SectionBody rules_;
    SectionBody delivery_;
    std::optional<FocusState> focus_;
    bool pauseShown_ = false;
    KeyedLoad<FocusState> focusLoad_;
};

} // namespace quorvel
