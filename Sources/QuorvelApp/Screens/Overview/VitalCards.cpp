/*
 * Keeps a row of cards in step with the model. Both model signals schedule a refresh through
 * body_, and refresh works out the tiles from the current snapshot, then updates the existing
 * cards or builds a new row.
 */
#include "QuorvelApp/Screens/Overview/VitalCards.hpp"

#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Overview/VitalCard.hpp"
#include "QuorvelApp/Screens/Overview/VitalTiles.hpp"

#include <QHBoxLayout>

namespace quorvel {

VitalCards::VitalCards(AppModel& model, QWidget* parent) : QWidget(parent), model_(model), body_(new QVBoxLayout(this))
{
    layout()->setContentsMargins(0, 0, 0, 0);
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    // Builds the first row at once instead of waiting for a signal.
    refresh();
}

void VitalCards::refresh()
{
    const std::vector<VitalTile> tiles = vitals::tiles(model_.snapshot().system, model_.hasData(), model_.machine().hasBattery);
    // A publish changes the readings, not the tiles: they are shown in the tiles already there.
    if (tiles.size() == cards_.size()) {
        // vitals::tiles returns five tiles in a fixed order, so matching by index keeps each card
        // on its own kind of reading.
        for (std::size_t i = 0; i < tiles.size(); ++i)
            cards_[i]->setTile(tiles[i]);
        return;
    }
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    cards_.clear();
    for (const VitalTile& tile : tiles) {
        auto* card = new VitalCard(tile);
        // The screen is read from the card at click time, because setTile may have replaced the
        // tile since the card was made.
        connect(card, &QAbstractButton::clicked, this, [this, card] { model_.setScreen(card->tile().screen); });
        layout->addWidget(card, 1);
        cards_.push_back(card);
    }
    body_.replace(row);
}

} // namespace quorvel
