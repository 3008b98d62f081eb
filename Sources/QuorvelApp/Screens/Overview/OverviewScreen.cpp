/*
 * Builds the main window's first screen once, in the constructor: toolbar buttons that act on the
 * model, and a column of sections in a scroll area, both placed in one pane. Each section is
 * handed the model, so the screen passes no data between them. After that its own recurring work
 * is the subtitle, worked out again from the clock and the snapshot when either connected signal
 * fires.
 */
#include "QuorvelApp/Screens/Overview/OverviewScreen.hpp"

#include "QuorvelApp/Design/ClearScrollArea.hpp"
#include "QuorvelApp/Design/ToolbarButton.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Overview/CPUChartCard.hpp"
#include "QuorvelApp/Screens/Overview/EarlierToday.hpp"
#include "QuorvelApp/Screens/Overview/NormalBusySection.hpp"
#include "QuorvelApp/Screens/Overview/OverviewSubtitle.hpp"
#include "QuorvelApp/Screens/Overview/TopAppsSection.hpp"
#include "QuorvelApp/Screens/Overview/VerdictBlock.hpp"
#include "QuorvelApp/Screens/Overview/VitalCards.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel {

OverviewScreen::OverviewScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), pane_(new Pane(QString::fromStdString(quorvel::tr("Overview"))))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pane_);

    share_ = new ToolbarButton("square.and.arrow.up", QString::fromStdString(quorvel::tr("Share Report")), false);
    connect(share_, &QAbstractButton::clicked, this, [this] { model_.setShowReport(true); });
    ask_ = new ToolbarButton("bubble.left", QString::fromStdString(quorvel::tr("Ask Quorvel")), true);
    connect(ask_, &QAbstractButton::clicked, this, [this] { model_.setScreen(Screen::ask); });
    pane_->tools()->addWidget(share_);
    pane_->tools()->addWidget(ask_);

    // The sections below are made without a parent; the layouts set on this widget adopt them, so
    // they are destroyed with it.
    auto* sections = new QWidget;
    auto* stack = new QVBoxLayout(sections);
    stack->setContentsMargins(24, 6, 28, 24);
    stack->setSpacing(26);

    auto* top = new QHBoxLayout;
    top->setSpacing(28);
    // The verdict block wraps its text to the width it gets, so it takes the row without an alignment.
    top->addWidget(new VerdictBlock(model_), 1);
    top->addWidget(new CPUChartCard(model_), 0, Qt::AlignTop);
    stack->addLayout(top);
    stack->addWidget(new VitalCards(model_));
    auto* lists = new QHBoxLayout;
    lists->setSpacing(20);
    // Equal stretch shares the width between the two lists, and the top alignment keeps the
    // shorter one from growing to the taller one's height.
    lists->addWidget(new NormalBusySection(model_), 1, Qt::AlignTop);
    lists->addWidget(new TopAppsSection(model_), 1, Qt::AlignTop);
    stack->addLayout(lists);
    stack->addWidget(new EarlierToday(model_));
    stack->addStretch(1);

    scroll_ = clearScrollArea(sections);
    pane_->content()->addWidget(scroll_, 1);

    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { refreshSubtitle(); });
    // The signals report only later changes, so the first text is set here, once pane_ exists.
    refreshSubtitle();
}

void OverviewScreen::refreshSubtitle()
{
    // A snapshot taken 42 seconds ago reads "Updated 42 seconds ago"; at 10 seconds it is below
    // justNowBelow (15) and reads as just now. Without data the age is ignored.
    const double age = model_.services().clock->now() - model_.snapshot().at;
    pane_->setSubtitle(QString::fromStdString(overviewSubtitle::text(model_.hasData(), age)));
}

} // namespace quorvel
