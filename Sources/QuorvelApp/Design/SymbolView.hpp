#pragma once
// One symbol (Symbols.hpp) centred in a fixed frame, in a Theme colour.

#include "QuorvelApp/Design/DynamicColor.hpp"
#include "QuorvelApp/Design/Fonts.hpp"

#include <QWidget>

#include <string>

namespace quorvel {

class SymbolView : public QWidget {
public:
    SymbolView(std::string name, double size, FontWeight weight, DynamicColor color, QSizeF frame,
               QWidget* parent = nullptr);

    void setSymbol(std::string name);
    void setColor(DynamicColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    double size_;
    FontWeight weight_;
    DynamicColor color_;
    QSizeF frame_;
};

} // namespace quorvel
