/*
 * Stacks a status, a title and a detail, and keeps the content it shows so that later updates can
 * be compared with it. The constructor sets the fonts, spacing and widths once; setContent then
 * changes only texts and tone on the same labels.
 */
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"

#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"

#include <QVBoxLayout>

namespace quorvel {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

PartHeader::PartHeader(const PartHeaderContent& content, QWidget* parent) : QWidget(parent), content_(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(10);

    status_ = new StatusWord(text(content.status), content.tone, 13);
    column->addWidget(status_, 0, Qt::AlignLeft);

    title_ = wrappedText(text(content.title), FontStyle{26, FontWeight::bold}, Theme::label);
    title_->setTracking(-0.57);
    // Read first: the verdict is what the screen is about.
    title_->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(title_);

    detail_ = wrappedText(text(content.detail), Fonts::bodyLarge, Theme::label2);
    detail_->setLineSpacing(4);
    // Caps the line length in a wide window, where the detail would otherwise stretch across the
    // whole column.
    detail_->setMaximumWidth(detailWidth);
    column->addWidget(detail_);
}

void PartHeader::setContent(const PartHeaderContent& content)
{
    // Equal content leaves the labels untouched, so a publish that changes nothing here sets no
    // text again.
    if (content == content_)
        return;
    content_ = content;
    status_->setText(text(content.status));
    // The tone is set along with the word, or a new status would keep the old colour.
    status_->setTone(content.tone);
    title_->setText(text(content.title));
    detail_->setText(text(content.detail));
}

} // namespace quorvel
