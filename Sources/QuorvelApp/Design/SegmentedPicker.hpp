#pragma once
// A row of segments on a neutral capsule track; the selected one sits on a raised capsule. The selection is
// the caller's, as a binding: a tap hands the segment's value to `onSelect`, and the highlight moves only
// when the caller takes the value and sets it back with setSelection() (from `onSelect` or later, when its
// state changed). A caller that refuses the value leaves the highlight where it was. Each segment is a child
// button whose checked state is its selection, so assistive technologies announce which one is chosen.

#include <QAbstractButton>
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
    // Called with the tapped segment's value; the highlight stays until setSelection() moves it.
    void setOnSelect(std::function<void(const QVariant&)> onSelect) { onSelect_ = std::move(onSelect); }

    // Index of the highlighted segment, or -1.
    int selectedIndex() const;
    // Segment frames in widget coordinates.
    std::vector<QRectF> segmentFrames() const;

    // The segment buttons, in option order.
    const std::vector<QAbstractButton*>& segments() const { return segments_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tap(size_t index);
    void syncSegments();
    void placeSegments();

    std::vector<Option> options_;
    std::vector<QAbstractButton*> segments_;
    QVariant selection_;
    std::function<void(const QVariant&)> onSelect_;
};

} // namespace quorvel
