#pragma once
// One vital tile of the overview: its label, the reading with its unit (shrinking to fit), the status word
// (its shorter form when the full one does not fit) and a click that opens the screen about the reading.

#include "QuorvelApp/Screens/Overview/VitalTiles.hpp"

#include <QAbstractButton>

namespace quorvel {

class FittingText;
class TextLabel;

class VitalCard : public QAbstractButton {
public:
    static constexpr double readingMinimumScale = 0.7;
    static constexpr double statusMinimumScale = 0.8;

    explicit VitalCard(const VitalTile& tile, QWidget* parent = nullptr);

    // Shows another reading in the same tile.
    void setTile(const VitalTile& tile);
    const VitalTile& tile() const { return tile_; }
    FittingText* reading() const { return reading_; }
    FittingText* status() const { return status_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VitalTile tile_;
    TextLabel* label_;
    FittingText* reading_;
    FittingText* status_;
};

} // namespace quorvel
