#pragma once
// Plain text of the process panel that a person may select and copy: facts, identity values, the team ID and
// the command line. Always plain text (outside text is never read as markup). It wraps anywhere a line must
// break (paths and command lines have long words), optionally up to a number of lines with the last one cut
// with "…", or stays on one line shortened at the end or in the middle.

#include "QuorvelApp/Design/DynamicColor.hpp"
#include "QuorvelApp/Design/Fonts.hpp"

#include <QLabel>

namespace quorvel {

class PanelText : public QLabel {
public:
    enum class Flow { wrap, elideEnd, elideMiddle };

    PanelText(const QString& text, const FontStyle& font, DynamicColor color, Flow flow, bool selectable,
              QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    void setColor(DynamicColor color);
    // Wrapped text stops after this many lines, the last cut with "…"; 0 for no limit.
    void setMaximumLines(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return flow_ == Flow::wrap; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reflow();

    QString full_;
    DynamicColor color_;
    Flow flow_;
    int maximumLines_ = 0;
};

} // namespace quorvel
