/*
 * Builds a fixed row of text labels once and afterwards changes only their texts and tooltips. The
 * constructor connects two model signals to refresh(), which reads the current snapshot, has
 * StatusBarTexts compose the strings and copies them into the labels. The model is held by
 * reference, so it must outlive the signals and calls that reach this widget.
 */
#include "QuorvelApp/Screens/Apps/StatusBar.hpp"

#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Apps/StatusBarTexts.hpp"

#include <QHBoxLayout>
#include <QPainter>

namespace quorvel {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Digits of equal width keep a reading from shifting sideways as its numbers change. The style is
// taken by value, so the shared font constant stays as it is.
FontStyle tabular(FontStyle font)
{
    font.tabularDigits = true;
    return font;
}

} // namespace

StatusBar::StatusBar(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setFixedHeight(fixedHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(18);
    const FontStyle caption = tabular(Fonts::caption12);
    FontStyle strong = caption;
    strong.weight = FontWeight::semibold;
    // Each label and its value sit 4 apart in a row of their own, while the outer spacing of 18
    // separates the three readings.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QHBoxLayout;
        item->setSpacing(4);
        labels_[i] = new TextLabel(QString(), caption, Theme::label3);
        values_[i] = new TextLabel(QString(), strong, Theme::label);
        item->addWidget(labels_[i]);
        item->addWidget(values_[i]);
        row->addLayout(item);
    }
    // The stretch takes up the spare width and pushes the two notes to the right edge.
    row->addStretch(1);
    trust_ = new TextLabel(QString(), caption, Theme::label3);
    row->addWidget(trust_);
    row->addWidget(new TextLabel(QStringLiteral("\u00B7"), caption, Theme::label3));
    ownCost_ = new TextLabel(QString(), caption, Theme::label3);
    row->addWidget(ownCost_);

    // Both signals are needed: the readings depend on the snapshot and also on whether there is
    // data yet.
    connect(&model_, &AppModel::snapshotChanged, this, [this] { refresh(); });
    connect(&model_, &AppModel::hasDataChanged, this, [this] { refresh(); });
    // Fills the labels at once, since they were created empty and no signal may arrive for a
    // while.
    refresh();
}

void StatusBar::refresh()
{
    const Snapshot& snapshot = model_.snapshot();
    const bool hasData = model_.hasData();
    // The order here fixes what label(0) to label(2) and value(0) to value(2) return.
    const StatusBarTexts::Item items[3] = {StatusBarTexts::cpu(hasData, snapshot),
                                           StatusBarTexts::memory(hasData, snapshot),
                                           StatusBarTexts::energy(hasData, snapshot)};
    for (int i = 0; i < 3; ++i) {
        labels_[i]->setText(qs(items[i].label));
        values_[i]->setText(qs(items[i].value));
    }
    const StatusBarTexts::Note trust = StatusBarTexts::trust(snapshot);
    trust_->setText(qs(trust.text));
    trust_->setToolTip(qs(trust.help));
    const StatusBarTexts::Note cost = StatusBarTexts::ownCost(snapshot);
    ownCost_->setText(qs(cost.text));
    ownCost_->setToolTip(qs(cost.help));
}

void StatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A line one unit high along the top edge. The colour is looked up at each paint, so it
    // follows the widget's appearance.
    painter.fillRect(QRectF(0, 0, width(), 1), Theme::separator.in(appearanceOf(this)));
}

} // namespace quorvel
