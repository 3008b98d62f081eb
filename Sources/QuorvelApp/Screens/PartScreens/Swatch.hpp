#pragma once
// A small rounded square of colour that names a line or a segment, and the legend made of one and its label.

#include "QuorvelApp/Design/DynamicColor.hpp"

#include <QWidget>

#include <string>

namespace quorvel {

class Swatch : public QWidget {
public:
    Swatch(DynamicColor colour, double size, double radius, bool bordered = false, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor colour_;
    double radius_;
    bool bordered_;
};

// An 8-point swatch and its label in the caption font, 6 points apart, on one line.
QWidget* legend(DynamicColor colour, const std::string& text);

} // namespace quorvel
