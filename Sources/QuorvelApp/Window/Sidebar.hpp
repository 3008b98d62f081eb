#pragma once
// The left column of the main window: the Ask pill, the screens in three groups and, at the bottom, a card
// for this computer that opens the settings. Always drawn in the dark palette; it redraws whenever the model
// publishes, and selecting a row sets the model's screen.

#include "QuorvelApp/Design/Screen.hpp"

#include <QAbstractButton>
#include <QWidget>

#include <map>

namespace quorvel {

class AppModel;
class SidebarItem;

// The pill at the top that opens the Ask screen; white with blue content while that screen is open.
class AskPill : public QAbstractButton {
public:
    explicit AskPill(QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    bool on_ = false;
};

// This computer's model name and chip, and the settings symbol.
class ThisMacCard : public QAbstractButton {
public:
    ThisMacCard(const QString& modelName, const QString& detail, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString modelName_;
    QString detail_;
};

class Sidebar : public QWidget {
public:
    static constexpr int fixedWidth = 236;

    explicit Sidebar(AppModel& model, QWidget* parent = nullptr);

    SidebarItem* item(Screen screen) const { return items_.at(screen); }
    AskPill* askPill() const { return ask_; }
    ThisMacCard* thisMacCard() const { return card_; }
    // Re-reads the screen and the accessories.
    void refresh();

private:
    AppModel& model_;
    AskPill* ask_;
    ThisMacCard* card_;
    std::map<Screen, SidebarItem*> items_;
};

} // namespace quorvel
