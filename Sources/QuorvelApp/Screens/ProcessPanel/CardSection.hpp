#pragma once
// One section of a process-panel card: its content stacked left-aligned inside the given insets, with a
// hairline in the separator colour along its top edge.

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class CardSection : public QWidget {
public:
    CardSection(QMargins insets, int spacing, QWidget* parent = nullptr);
    QVBoxLayout* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* content_;
};

} // namespace quorvel
