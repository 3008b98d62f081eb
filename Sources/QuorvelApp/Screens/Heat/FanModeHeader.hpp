#pragma once
// The "Fans" section header: who is in charge of the fans as its caption, and the switch between the
// system's automatic control and the user's curve. "Custom" is offered only while fan control can be; it
// always starts the curve, never a fixed speed.

#include <QWidget>

#include <functional>

namespace quorvel {

class AppModel;
class SectionHeader;
class SegmentedPicker;

class FanModeHeader : public QWidget {
public:
    explicit FanModeHeader(AppModel& model, QWidget* parent = nullptr);

    void refresh(bool hasFans, bool canOffer);
    SectionHeader* header() const { return header_; }
    SegmentedPicker* picker() const { return picker_; }

private:
    void rebuild(bool canOffer);

    AppModel& model_;
    SectionHeader* header_ = nullptr;
    SegmentedPicker* picker_ = nullptr;
    int offered_ = -1; // how many options the picker has
};

} // namespace quorvel
