/*
 * Shows the first few apps of the model's snapshot as clickable rows under a header whose caption
 * and help explain the CPU no app accounts for. Model signals lead to refresh(), which rewrites
 * the header and then the rows. Rows belong to places in the list, not to apps: SectionRows keeps
 * them between refreshes and showGroup() fills each with whichever app now holds that place. A
 * click therefore looks up the app at the moment it happens.
 */
#include "QuorvelApp/Screens/Overview/TopAppsSection.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/LinkButton.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Overview/TopAppsTexts.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>

#include <functional>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A row whose whole rectangle takes clicks.
class ClickableRow : public GroupRow {
public:
    ClickableRow(bool isFirst, double inset, std::function<void()> onClick)
        : GroupRow(isFirst, inset), onClick_(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press makes this row the widget that receives the matching release; an ignored
    // press would pass to the parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the row cancels the click, and other mouse buttons do nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick_();
        event->accept();
    }

private:
    std::function<void()> onClick_;
};

} // namespace

// One app: its icon, name, what it is doing and its share of the machine; a click opens it on the Apps
// screen. A publish shows the app now in this place in the same row.
class TopAppRow : public ClickableRow {
public:
    // The handler captures the row, not an id, so after the row is reused it opens the app shown
    // now. It also keeps a reference to the model, which must outlive the row.
    TopAppRow(bool isFirst, AppModel& model)
        : ClickableRow(isFirst, TopAppsSection::separatorInset, [this, &model] { model.showInApps(id_, std::nullopt); })
    {
        icon_ = new AppIcon(std::nullopt, false, 26);
        content()->addWidget(icon_);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        name_ = new TextLabel(QString(), Fonts::body13, Theme::label);
        texts->addWidget(name_);
        doing_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
        texts->addWidget(doing_);
        content()->addLayout(texts, 1);
        // A copy of the shared style, so that only this label gets equal-width digits; they keep
        // the number steady as it changes.
        FontStyle share = Fonts::body13;
        share.tabularDigits = true;
        share_ = new TextLabel(QString(), share, Theme::label);
        content()->addWidget(share_);
    }

    // Sets every part that depends on the app. A part left out here would go on showing the app
    // that held this place before.
    void showGroup(const AppGroup& group)
    {
        id_ = group.id;
        const bool thisMac = group.isSystemRow();
        icon_->setSource(group.bundlePath, thisMac);
        name_->setText(q(group.name));
        doing_->setText(q(group.doing));
        share_->setText(q(topApps::share(group.cpuShare)));
        setAccessibleName(q(topApps::accessibilityLabel(group)));
    }

private:
    std::string id_;
    AppIcon* icon_;
    TextLabel* name_;
    TextLabel* doing_;
    TextLabel* share_;
};

// body_ is built from column_, and rows_ keeps a reference to body_, so these members must stay
// declared in that order.
TopAppsSection::TopAppsSection(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), column_(new QVBoxLayout(this)), body_(column_)
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* allApps = new LinkButton(q(quorvel::tr("All Apps")), 12);
    connect(allApps, &QAbstractButton::clicked, this, [this] { model_.setScreen(Screen::apps); });
    header_ = new SectionHeader(q(quorvel::tr("Using the most right now")), QString(), allApps);
    column_->addWidget(header_);
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    // Fills the section at construction without waiting for a signal. It must come after header_
    // is set, because refresh() writes to the header first.
    refresh();
}

void TopAppsSection::refresh()
{
    const double unattributed = model_.snapshot().unattributedCPU();
    // The header's caption and help change with the snapshot.
    header_->setCaption(q(topApps::caption(unattributed, model_.hasData())));
    header_->setToolTip(q(topApps::help(unattributed)));
    showRows();
}

void TopAppsSection::showRows()
{
    // Nothing is sorted here: the rows take the snapshot's first entries in the order it lists
    // them.
    const std::vector<AppGroup>& apps = model_.snapshot().apps;
    if (apps.empty()) {
        // Repeated empty snapshots keep the same quiet row. Going from apps to none drops the app
        // rows, so the next non-empty snapshot makes them anew.
        rows_.showQuiet([] {
            auto* row = new GroupRow(true, separatorInset);
            row->content()->addWidget(new TextLabel(q(quorvel::tr("Reading your apps…")), Fonts::body13, Theme::label3), 1);
            return row;
        });
        return;
    }
    // Five apps give three rows and two apps give two. show() returns exactly this many, which
    // keeps the index below in range for both lists.
    const std::size_t count = std::min(apps.size(), topApps::rowLimit);
    const std::vector<TopAppRow*>& rows =
        rows_.show(count, [this](bool isFirst) { return new TopAppRow(isFirst, model_); });
    for (std::size_t i = 0; i < count; ++i)
        rows[i]->showGroup(apps[i]);
}

} // namespace quorvel
