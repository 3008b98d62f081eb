#pragma once
// The user's fan curve from 30 °C to 100 °C against the fans' speed, with one handle per point and the chip's
// temperature as a "now" marker. Dragging a handle edits a private copy of the curve, shown with a bubble of
// its temperature and speed; letting go stores it in fan control's policy. A focused handle steps its share
// by 0.05 with the arrow keys or its assistive increase and decrease actions. Nothing reaches fan control while a drag is under way.

#include "QuorvelApp/Screens/Heat/FanCurveGeometry.hpp"

#include <QWidget>

#include <optional>
#include <vector>

namespace quorvel {

class FanControl;

class FanCurveEditor : public QWidget {
public:
    static constexpr int editorHeight = 190;

    // One draggable point.
    class Handle : public QWidget {
    public:
        static constexpr int knob = 13;
        static constexpr int draggedKnob = 15;
        // The area that takes the pointer reaches 8 past the knob on every side.
        static constexpr int reach = 8;

        Handle(FanCurveEditor& editor, int index);
        int index() const { return index_; }
        void place(const fanCurve::Point& centre);
        // One step of the share up or down, from a key or an assistive action.
        void adjust(bool up);

    protected:
        void paintEvent(QPaintEvent* event) override;
        void mousePressEvent(QMouseEvent* event) override;
        void mouseMoveEvent(QMouseEvent* event) override;
        void mouseReleaseEvent(QMouseEvent* event) override;
        void keyPressEvent(QKeyEvent* event) override;

    private:
        FanCurveEditor& editor_;
        int index_;
    };

    FanCurveEditor(FanControl& fans, fanCurve::SpeedRange range, std::optional<double> nowCelsius,
                   QWidget* parent = nullptr);

    void setInputs(fanCurve::SpeedRange range, std::optional<double> nowCelsius);
    // Follows the stored curve after fan control changed it.
    void policyChanged();

    // The curve shown: the one being dragged, else the stored one.
    FanCurve shownCurve() const;
    const std::optional<FanCurve>& live() const { return live_; }
    const std::optional<int>& dragged() const { return dragged_; }
    const std::vector<Handle*>& handles() const { return handles_; }
    fanCurve::Plot plot() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dragTo(int index, const fanCurve::Point& location);
    void endDrag();
    void step(int index, bool up);
    void layoutHandles();
    void syncHandles();

    FanControl& fans_;
    fanCurve::SpeedRange range_;
    std::optional<double> nowCelsius_;
    std::optional<FanCurve> live_;
    std::optional<int> dragged_;
    std::vector<Handle*> handles_;
};

} // namespace quorvel
