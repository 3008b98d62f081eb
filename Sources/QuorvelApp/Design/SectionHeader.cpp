/*
 * Stacks the title and an optional caption in a column that takes the spare width, with an
 * optional control after it. Whether there is a caption is settled in the constructor, so
 * setCaption() does nothing on a header made without one.
 */
#include "QuorvelApp/Design/SectionHeader.hpp"

#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

SectionHeader::SectionHeader(const QString& title, std::optional<QString> caption, QWidget* trailing,
                             QWidget* parent)
    : QWidget(parent), title_(new TextLabel(title, Fonts::sectionTitle, Theme::label))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(static_cast<int>(sectionHeader::lineSpacing));
    lines->addWidget(title_);
    // An empty string still makes a label, which setCaption() can fill later; nullopt makes none.
    if (caption) {
        caption_ = new TextLabel(*caption, Fonts::caption12, Theme::label3);
        // Ignoring the caption's own width keeps a long caption from forcing the header wider.
        caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        lines->addWidget(caption_);
    }
    row->addLayout(lines, 1);
    row->setAlignment(lines, Qt::AlignBottom);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignBottom | Qt::AlignRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SectionHeader::setCaption(const QString& caption)
{
    if (caption_ != nullptr)
        caption_->setText(caption);
}

} // namespace quorvel
