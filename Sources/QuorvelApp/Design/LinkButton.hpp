#pragma once
// A text link in the accent text colour, medium weight. It dims while pressed; being disabled does not dim
// it.

#include <QAbstractButton>

namespace quorvel {

class LinkButton : public QAbstractButton {
public:
    LinkButton(const QString& title, double size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
