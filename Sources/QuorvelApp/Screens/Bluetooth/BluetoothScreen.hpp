#pragma once
// The Bluetooth screen: one card per accessory that reports its battery, lowest first, in a grid whose
// columns follow the width, and one sentence on whether any needs charging. While shown it reads the devices
// once a minute off the main thread.

#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"
#include "QuorvelCore/Devices/BluetoothDevice.hpp"

#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

namespace quorvel {

class AppModel;
class DeviceGrid;
class PartHeader;

class BluetoothScreen : public QWidget {
public:
    static constexpr int refreshMilliseconds = 60000;

    explicit BluetoothScreen(AppModel& model, QWidget* parent = nullptr);

    PartHeader* header() const { return header_; }
    DeviceGrid* grid() const { return grid_; }
    bool loaded() const { return loaded_; }
    const std::vector<BluetoothDevice>& devices() const { return devices_; }
    int readsStarted() const { return load_.starts(); }
    // Milliseconds from the end of the last read to the next one; none while no read is scheduled.
    std::optional<int> nextReadAfter() const
    {
        return next_.isActive() ? std::optional<int>(next_.interval()) : std::nullopt;
    }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void read();

    AppModel& model_;
    PartScreenFrame frame_;
    std::vector<BluetoothDevice> devices_;
    bool loaded_ = false;
    KeyedLoad<std::vector<BluetoothDevice>> load_;
    bool reading_ = false;
    bool looping_ = true;
    QTimer next_;

    PartHeader* header_ = nullptr;
    DeviceGrid* grid_ = nullptr;
};

// The cards of the devices, laid out in as many columns of at least 250 points as fit, 14 points apart.
class DeviceGrid : public QWidget {
public:
    explicit DeviceGrid(QWidget* parent = nullptr);

    void setDevices(const std::vector<BluetoothDevice>& devices);
    int columnCount() const;
    const std::vector<QWidget*>& cards() const { return cards_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<BluetoothDevice> devices_;
    std::vector<QWidget*> cards_;
};

} // namespace quorvel
