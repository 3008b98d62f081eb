#include "QuorvelApp/Screens/Overview/NormalBusySection.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

NormalBusySection::NormalBusySection(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), body_(new QVBoxLayout(this))
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionHeader(q(quorvel::tr("Busy, and that's normal")),
                                        q(quorvel::tr("Leave these alone. They finish on their own."))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&model_, &AppModel::snapshotChanged, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    refresh();
}

void NormalBusySection::refresh()
{
    auto* list = new GroupList;
    const std::vector<NormalBusyItem>& items = model_.snapshot().normalBusy;
    if (items.empty()) {
        auto* row = new GroupRow(true, separatorInset);
        row->content()->addWidget(new SymbolView("moon.zzz", 15, FontWeight::regular, Theme::label3, QSizeF(26, 26)));
        row->content()->addWidget(new TextLabel(q(quorvel::tr("No background work right now.")), Fonts::body13, Theme::label2), 1);
        row->content()->addWidget(new StatusWord(q(quorvel::tr("Quiet")), Tone::mute, 12));
        list->addRow(row);
    }
    for (std::size_t i = 0; i < items.size() && i < rowLimit; ++i) {
        const NormalBusyItem& item = items[i];
        auto* row = new GroupRow(i == 0, separatorInset);
        row->content()->addWidget(new AppIcon(item.bundlePath, !item.bundlePath, 26));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        texts->addWidget(new TextLabel(q(item.title), Fonts::body13, Theme::label));
        if (item.progress)
            texts->addWidget(new Meter(*item.progress, 4, Theme::blue));
        row->content()->addLayout(texts, 1);
        FontStyle trailing = Fonts::caption12;
        trailing.tabularDigits = true;
        row->content()->addWidget(new TextLabel(q(item.trailing), trailing, Theme::label3));
        list->addRow(row);
    }
    body_.replace(list);
}

} // namespace quorvel
