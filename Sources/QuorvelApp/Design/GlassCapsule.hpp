#pragma once
// A translucent capsule that groups floating tools (a pane's header buttons) in a row.
//
// Its soft shadow falls outside the capsule, and Qt clips a widget's painting to its own rectangle, so the
// widget keeps a margin around the capsule for the shadow: it is larger than the capsule by shadowMargins().
// A caller lining up the capsule's edge with something else takes the margin off.

#include <QMargins>
#include <QWidget>

class QHBoxLayout;

namespace quorvel {

class GlassCapsule : public QWidget {
public:
    explicit GlassCapsule(QWidget* parent = nullptr);

    void addWidget(QWidget* tool);

    // Room for a shadow of blur 5 moved 2 down: 5 at the sides, 3 above, 7 below.
    static QMargins shadowMargins() { return {5, 3, 5, 7}; }
    // Where the capsule itself is drawn, in the widget's coordinates.
    QRectF capsuleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
};

} // namespace quorvel
