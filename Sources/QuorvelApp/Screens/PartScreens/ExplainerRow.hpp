#pragma once
// One explanatory row: a white symbol on a tinted rounded square, then the text wrapping freely beside it.
// Every row but the first of a list has a hairline along its top.

#include "QuorvelApp/Design/DynamicColor.hpp"

#include <QWidget>

#include <string>

namespace quorvel {

class TextLabel;

class ExplainerRow : public QWidget {
public:
    static constexpr int inset = 18;
    static constexpr int verticalInset = 14;
    static constexpr int tileSize = 26;

    ExplainerRow(const std::string& symbol, DynamicColor tint, const std::string& text, bool isFirst,
                 QWidget* parent = nullptr);

    bool isFirst() const { return isFirst_; }
    const TextLabel* textLabel() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isFirst_;
    TextLabel* text_;
};

} // namespace quorvel
