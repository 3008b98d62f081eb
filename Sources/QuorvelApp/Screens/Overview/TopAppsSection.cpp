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
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick_();
        event->accept();
    }

private:
    std::function<void()> onClick_;
};

} // namespace

TopAppsSection::TopAppsSection(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), column_(new QVBoxLayout(this)), body_(column_)
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    refresh();
}

void TopAppsSection::refresh()
{
    const Snapshot& snapshot = model_.snapshot();
    const double unattributed = snapshot.unattributedCPU();

    // The header's caption and help change with the snapshot: it is made anew in place.
    auto* allApps = new LinkButton(q(quorvel::tr("All Apps")), 12);
    connect(allApps, &QAbstractButton::clicked, this, [this] { model_.setScreen(Screen::apps); });
    auto* header = new SectionHeader(q(quorvel::tr("Using the most right now")),
                                     q(topApps::caption(unattributed, model_.hasData())), allApps);
    header->setToolTip(q(topApps::help(unattributed)));
    if (header_ != nullptr) {
        column_->replaceWidget(header_, header);
        header_->deleteLater();
    } else {
        column_->insertWidget(0, header);
    }
    header_ = header;

    auto* list = new GroupList;
    if (snapshot.apps.empty()) {
        auto* row = new GroupRow(true, separatorInset);
        row->content()->addWidget(new TextLabel(q(quorvel::tr("Reading your apps…")), Fonts::body13, Theme::label3), 1);
        list->addRow(row);
    }
    for (std::size_t i = 0; i < snapshot.apps.size() && i < topApps::rowLimit; ++i) {
        const AppGroup& group = snapshot.apps[i];
        auto* row = new ClickableRow(i == 0, separatorInset,
                                     [this, id = group.id] { model_.showInApps(id, std::nullopt); });
        const bool thisMac = group.kind == AppGroup::Kind::macOS || group.kind == AppGroup::Kind::subsystem;
        row->content()->addWidget(new AppIcon(group.bundlePath, thisMac, 26));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new TextLabel(q(group.name), Fonts::body13, Theme::label));
        texts->addWidget(new TextLabel(q(group.doing), Fonts::caption12, Theme::label3));
        row->content()->addLayout(texts, 1);
        FontStyle share = Fonts::body13;
        share.tabularDigits = true;
        row->content()->addWidget(new TextLabel(q(topApps::share(group.cpuShare)), share, Theme::label));
        row->setAccessibleName(q(topApps::accessibilityLabel(group)));
        list->addRow(row);
    }
    body_.replace(list);
}

} // namespace quorvel
