#pragma once
// The one row of every settings page: an optional leading icon (a symbol, a symbol in white on a tinted
// rounded square, or the app's pane glyph), the title with an optional wrapping caption under it, and a
// control at the trailing edge. Every row but the first of its group has a hairline over its top edge,
// inset to line up with the text.

#include "QuorvelApp/Design/DynamicColor.hpp"

#include <QWidget>

#include <optional>
#include <string>

namespace quorvel {

class TextLabel;

struct SettingRowLook {
    std::string title;
    std::optional<std::string> caption;
    std::optional<std::string> symbol;
    DynamicColor tint;
    bool filledSymbol = false;
    bool paneGlyph = false;
    bool isFirst = false;
};

class SettingRow : public QWidget {
public:
    static constexpr int minimumRowHeight = 42;

    // `trailing` (may be null) is placed at the trailing edge and owned by the row.
    SettingRow(SettingRowLook look, QWidget* trailing, QWidget* parent = nullptr);

    const SettingRowLook& look() const { return look_; }
    void setCaption(const std::optional<std::string>& caption);
    void setTitle(const std::string& title);

    // Where the separator starts: 52 after a filled symbol, 48 after a plain one, 14 without a symbol (the
    // pane glyph does not count).
    static int separatorInset(const SettingRowLook& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingRowLook look_;
    TextLabel* title_ = nullptr;
    TextLabel* caption_ = nullptr;
};

} // namespace quorvel
