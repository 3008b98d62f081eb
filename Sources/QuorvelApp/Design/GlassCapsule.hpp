#pragma once
// A translucent capsule that groups floating tools (a pane's header buttons) in a row.

#include <QWidget>

class QHBoxLayout;

namespace quorvel {

class GlassCapsule : public QWidget {
public:
    explicit GlassCapsule(QWidget* parent = nullptr);

    void addWidget(QWidget* tool);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
};

} // namespace quorvel
