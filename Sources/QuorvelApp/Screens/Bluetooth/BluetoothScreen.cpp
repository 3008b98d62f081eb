/*
 * Builds the Bluetooth screen and drives its reading loop. A read runs through load_, its
 * completion stores the devices, refreshes subtitle, header and grid, and arms a single-shot timer
 * that starts the next read. reading_ keeps reads from overlapping, and looping_ ends the chain
 * while the screen is hidden. The grid owns its cards as child widgets and places them by hand,
 * taking the column count for both its height and the placement from bluetoothScreen::columns().
 */
#include "QuorvelApp/Screens/Bluetooth/BluetoothScreen.hpp"

#include "QuorvelApp/Design/FittingText.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Bluetooth/BluetoothScreenContent.hpp"
#include "QuorvelApp/Screens/PartScreens/ExplainerRow.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

// Must equal the gap that bluetoothScreen::columns() counts with, or the cards come out narrower
// or wider than that rule expects.
constexpr int gap = 14;

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The card comes back without a parent; setDevices() adopts it and so takes over its lifetime.
QWidget* deviceCard(const BluetoothDevice& device)
{
    const bluetoothScreen::DeviceCard content = bluetoothScreen::card(device);
    auto* card = new Card(QMargins(20, 18, 20, 18));
    card->content()->setSpacing(10);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(new SymbolView(content.symbol, 18, FontWeight::regular, Theme::label2, QSizeF(26, 26)));
    auto* name = new TextLabel(q(content.name), Fonts::body13, Theme::label);
    // The width hint of the name is ignored, so a long device name can't widen the card and takes
    // just the room the symbol leaves.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(name, 1, Qt::AlignVCenter);
    card->content()->addLayout(line);
    card->content()->addWidget(
        new FittingText({{{q(std::to_string(content.percent)), Fonts::bigReading, Theme::label, -0.9, 3, 0},
                          {QStringLiteral("%"), FontStyle{15, FontWeight::medium}, Theme::label3}}},
                        0.8));
    card->content()->addWidget(new Meter(content.meter, 5, content.low ? Theme::orange : Theme::green));
    card->content()->addWidget(new StatusWord(q(content.word), content.tone, 12), 0, Qt::AlignLeft);
    // Gives assistive tools the whole card as one phrase, such as "Keyboard, 40%, Fine".
    card->setAccessibleName(q(content.name + ", " + std::to_string(content.percent) + "%, " + content.word));
    return card;
}

} // namespace

BluetoothScreen::BluetoothScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), frame_(this, q(quorvel::tr("Bluetooth"))),
      load_(model.services().background, loadExecutor(model))
{
    QVBoxLayout* column = frame_.column();
    column->setSpacing(22);
    header_ = new PartHeader({});
    column->addWidget(header_);
    grid_ = new DeviceGrid;
    column->addWidget(grid_);
    auto* explainer = new GroupList;
    explainer->addRow(
        new ExplainerRow("airpodspro", Theme::label3,
                         quorvel::tr("AirPods and other headphones aren't listed yet: current macOS "
                                     "doesn't share their left, right and case levels with other apps."),
                         true));
    column->addWidget(explainer);
    column->addStretch(1);

    // Armed again at the end of each read, so a slow read delays the next one instead of piling
    // up.
    next_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, [this] { read(); });
    // Shows the looking state first, as loaded_ is still false. The read starts here without
    // waiting for the screen to be shown.
    refresh();
    read();
}

void BluetoothScreen::refresh()
{
    frame_.pane()->setSubtitle(q(bluetoothScreen::subtitle(devices_)));
    header_->setContent(bluetoothScreen::header(devices_, loaded_));
    grid_->setDevices(devices_);
    // A hidden widget takes no space or spacing in the column, so an empty grid leaves no gap.
    grid_->setVisible(!devices_.empty());
}

void BluetoothScreen::read()
{
    if (reading_)
        return;
    reading_ = true;
    // Copied so that the job needs neither this widget nor the model while it runs. Without a
    // reader the result is an empty list, which still counts as loaded.
    const std::function<std::vector<BluetoothDevice>()> reader = model_.services().readBluetooth;
    load_.restart(
        "devices", [reader] { return reader ? reader() : std::vector<BluetoothDevice>(); },
        [this](std::vector<BluetoothDevice> devices) {
            reading_ = false;
            devices_ = std::move(devices);
            loaded_ = true;
            refresh();
            // A read that ends while the screen is hidden still updates the content but schedules
            // nothing; showEvent() picks the loop up again.
            if (looping_)
                next_.start(refreshMilliseconds);
        });
}

void BluetoothScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    looping_ = true;
    // Reads at once on return, unless a read is running or the timer is already counting, as after
    // a constructor read that finished before the first show.
    if (!reading_ && !next_.isActive())
        read();
}

void BluetoothScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    looping_ = false;
    next_.stop();
}

DeviceGrid::DeviceGrid(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DeviceGrid::setDevices(const std::vector<BluetoothDevice>& devices)
{
    if (devices == devices_ && cards_.size() == devices.size())
        return;
    devices_ = devices;
    // Hidden right away because deleteLater() waits for the event loop, and the old cards would
    // show among the new ones until then.
    for (QWidget* card : cards_) {
        card->hide();
        card->deleteLater();
    }
    cards_.clear();
    for (const BluetoothDevice& device : devices_) {
        QWidget* card = deviceCard(device);
        card->setParent(this);
        // setParent() leaves a widget hidden, so each card has to be shown explicitly.
        card->show();
        cards_.push_back(card);
    }
    place();
    // Another number of cards can change the height, so the surrounding layout has to ask again.
    updateGeometry();
}

int DeviceGrid::columnCount() const
{
    return bluetoothScreen::columns(width());
}

int DeviceGrid::heightForWidth(int width) const
{
    if (cards_.empty())
        return 0;
    const int columns = bluetoothScreen::columns(width);
    // Division rounding up: 3 cards in 2 columns make 2 rows. At a card height of 150 that is 2 *
    // 150 + 14 = 314.
    const int rows = (static_cast<int>(cards_.size()) + columns - 1) / columns;
    int cardHeight = 0;
    for (QWidget* card : cards_)
        cardHeight = std::max(cardHeight, card->sizeHint().height());
    return rows * cardHeight + (rows - 1) * gap;
}

QSize DeviceGrid::sizeHint() const
{
    // Before the first layout the width may be tiny; the hint then assumes one column of 250.
    return {250, heightForWidth(std::max(width(), 250))};
}

void DeviceGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void DeviceGrid::place()
{
    if (cards_.empty())
        return;
    const int columns = bluetoothScreen::columns(width());
    // Kept as a double so the lost fractions don't add up over the columns. A width of 800 gives 3
    // columns of 257.33, placed at 0, 271 and 542.
    const double cardWidth = (width() - gap * (columns - 1)) / static_cast<double>(columns);
    int cardHeight = 0;
    // All cards get the tallest hint, the same measure heightForWidth() reports to the layout.
    for (QWidget* card : cards_)
        cardHeight = std::max(cardHeight, card->sizeHint().height());
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const int x = static_cast<int>(column * (cardWidth + gap));
        cards_[i]->setGeometry(x, row * (cardHeight + gap), static_cast<int>(cardWidth), cardHeight);
    }
}

} // namespace quorvel
