#pragma once
// A row of segments on a neutral capsule track; the selected one sits on a raised capsule. The selection is
// the caller's: the picker shows whatever value it is given and reports taps through `onSelect`.

#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

namespace quorvel {

class SegmentedPicker : public QWidget {
public:
    struct Option {
        QVariant value;
        QString title;
    };

    SegmentedPicker(std::vector<Option> options, QVariant selection, QWidget* parent = nullptr);

    // Moves the highlight without a tap (the bound value changed elsewhere). A value matching no option
    // highlights nothing.
    void setSelection(const QVariant& value);
    const QVariant& selection() const { return selection_; }
    // Called with the tapped segment's value, after the highlight moved to it.
    void setOnSelect(std::function<void(const QVariant&)> onSelect) { onSelect_ = std::move(onSelect); }

    // Index of the highlighted segment, or -1.
    int selectedIndex() const;
    // Segment frames in widget coordinates.
    std::vector<QRectF> segmentFrames() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<Option> options_;
    QVariant selection_;
    std::function<void(const QVariant&)> onSelect_;
};

} // namespace quorvel
