#pragma once
// The application's own icon at a fixed size, beside every answer and above the welcome; hidden from
// accessibility, as it only decorates.

#include <QWidget>

namespace quorvel {

class AskAppIcon : public QWidget {
public:
    explicit AskAppIcon(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
};

} // namespace quorvel
