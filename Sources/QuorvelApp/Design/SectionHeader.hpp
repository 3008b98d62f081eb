#pragma once
// The heading above a card or list: a title, an optional one-line caption under it, and an optional trailing
// control (a link, a picker) at the right edge, all aligned at their bottom edges.

#include <QWidget>

#include <optional>

namespace quorvel {

class TextLabel;

class SectionHeader : public QWidget {
public:
    SectionHeader(const QString& title, std::optional<QString> caption, QWidget* trailing = nullptr,
                  QWidget* parent = nullptr);

    TextLabel* titleLabel() const { return title_; }
    TextLabel* captionLabel() const { return caption_; } // null without a caption
    // Changes the caption of a header made with one.
    void setCaption(const QString& caption);

private:
    TextLabel* title_;
    TextLabel* caption_ = nullptr;
};

namespace sectionHeader {
inline constexpr double lineSpacing = 1;
}

} // namespace quorvel
