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
    refresh();
}

void VitalCards::refresh()
{
    auto* row = new QWidget;
    auto* tiles = new QHBoxLayout(row);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(12);
    for (const VitalTile& tile : vitals::tiles(model_.snapshot().system, model_.hasData(), model_.machine().hasBattery)) {
        auto* card = new VitalCard(tile);
        connect(card, &QAbstractButton::clicked, this, [this, screen = tile.screen] { model_.setScreen(screen); });
        tiles->addWidget(card, 1);
    }
    body_.replace(row);
}

} // namespace quorvel
