#pragma once
// The answer of "Safe to quit?": its word in bold primary text directly followed by the explanation in
// secondary text, one paragraph wrapping freely. Laid out with text formats, never markup, because the
// explanation comes from the guide.

#include <QWidget>

namespace quorvel {

class SafeAnswerText : public QWidget {
public:
    SafeAnswerText(const QString& word, const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString word_;
    QString text_;
};

} // namespace quorvel
