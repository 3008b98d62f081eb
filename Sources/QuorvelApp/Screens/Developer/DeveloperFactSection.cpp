/*
 * Shows a header and a group of rows for one fact list, and replaces both whenever a new list is
 * given. The constructor shows the list for "not read yet", so the section has content before the
 * first result arrives. `show` picks between one message row and one row per item by whether the
 * list has rows, and keeps the list for `shown`. The layout holds the header, the group and a
 * closing stretch, in that order.
 */
#include "QuorvelApp/Screens/Developer/DeveloperFactSection.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

DeveloperFactSection::DeveloperFactSection(Kind kind, const QString& title, QWidget* parent)
    : QWidget(parent), kind_(kind), title_(title), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    // An absent status and `loaded` as false both give the "Looking for" wording, so nothing is
    // claimed about the machine before a read is done.
    show(kind == Kind::docker ? developerScreen::docker(std::nullopt) : developerScreen::homebrew(std::nullopt, false));
}

void DeveloperFactSection::show(const DeveloperFactList& list)
{
    shown_ = list;
    // A header made without a caption cannot take one later: both parts are made anew.
    for (QWidget* old : {static_cast<QWidget*>(header_), list_})
        if (old) {
            // The old widgets live on until the event loop deletes them. Taking them out of the
            // layout and hiding them now keeps them from showing under the new ones in the
            // meantime. On the first call both pointers are null and this is skipped.
            column_->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    header_ = new SectionHeader(title_, list.caption ? std::optional<QString>(q(*list.caption)) : std::nullopt);
    auto* group = new GroupList;
    if (list.rows.empty())
        group->addRow(messageRow(list));
    for (std::size_t i = 0; i < list.rows.size(); ++i)
        group->addRow(itemRow(list.rows[i], i == 0));
    list_ = group;
    // Fixed positions keep the new parts ahead of the stretch left from an earlier call. The first
    // call finds a count of 2 and adds the stretch; later calls find 3, so stretches don't pile
    // up.
    column_->insertWidget(0, header_);
    column_->insertWidget(1, list_);
    if (column_->count() == 2)
        column_->addStretch(1);
}

// The message kind decides the look: `notRunning` gets a symbol and wrapping text, the others one
// plain label, dimmer while still looking. The early return skips the closing stretch because the
// wrapping label already takes the spare width.
QWidget* DeveloperFactSection::messageRow(const DeveloperFactList& list)
{
    auto* row = new GroupRow(true, separatorInset);
    if (list.kind == DeveloperFactList::Message::notRunning) {
        row->content()->addWidget(new SymbolView("shippingbox", 15, FontWeight::regular, Theme::label3, {26, 26}));
        // Wraps, with room for two lines: the sentence for an engine this account may not ask ends with how to
        // get access.
        auto* message = new TextLabel(q(list.message), Fonts::body13, Theme::label2);
        message->setWrapping(true);
        message->setMinimumHeight(2 * QFontMetrics(makeFont(Fonts::body13)).lineSpacing());
        row->content()->addWidget(message, 1);
        return row;
    } else {
        const bool dim = list.kind == DeveloperFactList::Message::looking;
        row->content()->addWidget(new TextLabel(q(list.message), Fonts::body13, dim ? Theme::label3 : Theme::label2));
    }
    row->content()->addStretch(1);
    return row;
}

QWidget* DeveloperFactSection::itemRow(const DeveloperFactRow& item, bool isFirst)
{
    // The position is passed in because the group's first row is built differently from those
    // after it. The icon depends on the section's kind, not on the item.
    auto* row = new GroupRow(isFirst, separatorInset);
    if (kind_ == Kind::docker)
        row->content()->addWidget(new SymbolView("shippingbox.fill", 15, FontWeight::regular, Theme::blue, {26, 26}));
    else
        row->content()->addWidget(new AppIcon(std::nullopt, false, 26));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new TextLabel(q(item.title), Fonts::body13, Theme::label));
    texts->addWidget(new TextLabel(q(item.detail), Fonts::caption12, Theme::label3));
    // The stretch factor gives the texts the spare width, which pushes the status word to the
    // trailing edge.
    row->content()->addLayout(texts, 1);
    row->content()->addSpacing(8);
    row->content()->addWidget(new StatusWord(q(item.status.text), item.status.tone, 12));
    return row;
}

} // namespace quorvel
