#pragma once
// A round badge in a tone's mark colour with a white check (ok) or exclamation mark (every other tone).
// Hidden from accessibility: a word beside it says the same.

#include "QuorvelApp/Design/ToneColors.hpp"

#include <QWidget>

namespace quorvel {

namespace statusSymbol {
// The mark is drawn at 0.44 of the badge's diameter, bold.
constexpr double glyphSize(double diameter)
{
    return diameter * 0.44;
}
} // namespace statusSymbol

class StatusSymbol : public QWidget {
public:
    StatusSymbol(Tone tone, double size, QWidget* parent = nullptr);

    void setTone(Tone tone);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_;
    double size_;
};

} // namespace quorvel
