/*
 * Lists work that is busy for a good reason, or a single quiet row when there is none. The
 * constructor builds the header, subscribes to the model's snapshots and fills the list once; each
 * later snapshot leads back to refresh through body_. refresh hands the number of items to rows_,
 * gets row widgets back and writes item i into row i. Rows belong to a position and not to a piece
 * of work, so showItem has to overwrite whatever the previous item left.
 */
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

// One piece of work: the icon of its app (or this computer's), its sentence with a meter under it when its
// progress is known, and the note at the end. A publish shows the work now in this place in the same row.
class NormalBusyRow : public GroupRow {
public:
    explicit NormalBusyRow(bool isFirst) : GroupRow(isFirst, NormalBusySection::separatorInset)
    {
        icon_ = new AppIcon(std::nullopt, false, 26);
        content()->addWidget(icon_);
        texts_ = new QVBoxLayout;
        texts_->setSpacing(6);
        title_ = new TextLabel(QString(), Fonts::body13, Theme::label);
        texts_->addWidget(title_);
        // The stretch of 1 gives spare width to the text column, which keeps the trailing note at
        // the far end.
        content()->addLayout(texts_, 1);
        FontStyle trailing = Fonts::caption12;
        trailing.tabularDigits = true;
        trailing_ = new TextLabel(QString(), trailing, Theme::label3);
        content()->addWidget(trailing_);
    }

    // Sets each part of the row on each call, including the empty cases, since the row may have
    // shown different work before.
    void showItem(const NormalBusyItem& item)
    {
        // Without a bundle path the second argument is true, which asks for this computer's icon
        // instead of an app's.
        icon_->setSource(item.bundlePath, !item.bundlePath);
        title_->setText(q(item.title));
        trailing_->setText(q(item.trailing));
        // The meter is made the first time progress is known and then kept. An item at 0.3 creates
        // it, a following item without progress only hides it, and one at 0.5 sets the new value
        // and shows it again.
        if (item.progress && meter_ == nullptr) {
            meter_ = new Meter(*item.progress, 4, Theme::blue);
            texts_->addWidget(meter_);
        } else if (item.progress) {
            meter_->setValue(*item.progress);
        }
        // The null test covers rows that have never had progress and so have no meter to hide.
        if (meter_ != nullptr)
            meter_->setVisible(item.progress.has_value());
    }

private:
    AppIcon* icon_;
    QVBoxLayout* texts_;
    TextLabel* title_;
    Meter* meter_ = nullptr;
    TextLabel* trailing_;
};

NormalBusySection::NormalBusySection(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), body_(new QVBoxLayout(this))
{
    // The cast holds because the initializer list has already installed a QVBoxLayout on this
    // widget.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionHeader(q(quorvel::tr("Busy, and that's normal")),
                                        q(quorvel::tr("Leave these alone. They finish on their own."))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Passing this as the context object makes Qt drop the connection when the section is
    // destroyed, so the captured pointer is not used after that.
    connect(&model_, &AppModel::snapshotChanged, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    // Fills the section at once, without waiting for the first snapshot signal.
    refresh();
}

void NormalBusySection::refresh()
{
    const std::vector<NormalBusyItem>& items = model_.snapshot().normalBusy;
    if (items.empty()) {
        // The quiet row stands alone, so it is built as the first row of its group.
        rows_.showQuiet([] {
            auto* row = new GroupRow(true, separatorInset);
            row->content()->addWidget(new SymbolView("moon.zzz", 15, FontWeight::regular, Theme::label3, QSizeF(26, 26)));
            row->content()->addWidget(new TextLabel(q(quorvel::tr("No background work right now.")), Fonts::body13, Theme::label2), 1);
            row->content()->addWidget(new StatusWord(q(quorvel::tr("Quiet")), Tone::mute, 12));
            return row;
        });
        return;
    }
    // Items past rowLimit are not shown; those at the front of the snapshot's list win. The same
    // count bounds the loop below, so neither list is read past it.
    const std::size_t count = std::min(items.size(), rowLimit);
    const std::vector<NormalBusyRow*>& rows = rows_.show(count, [](bool isFirst) { return new NormalBusyRow(isFirst); });
    for (std::size_t i = 0; i < count; ++i)
        rows[i]->showItem(items[i]);
}

} // namespace quorvel
