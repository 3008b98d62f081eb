#pragma once
// The fixed-speed slider, shown while a fixed share of the fans' range is held (started by the fan check),
// and the last reason fan control gave the fans back. While the slider is dragged only the shown speed
// follows it; letting go holds the new share.

#include "QuorvelApp/Design/Appearance.hpp"

#include <QWidget>

#include <optional>
#include <utility>

class QSlider;

namespace quorvel {

class AppModel;
class TextLabel;

class FanSpeedControl : public QWidget {
public:
    static constexpr int steps = 1000;

    explicit FanSpeedControl(AppModel& model, QWidget* parent = nullptr);

    // `range` is the first fan's minimum and maximum speed.
    void refresh(std::optional<std::pair<double, double>> range);
    QSlider* slider() const { return slider_; }
    double share() const { return share_; }
    bool showsSlider() const;
    TextLabel* note() const { return note_; }

private:
    void showTarget();
    void commit();

    AppModel& model_;
    std::optional<std::pair<double, double>> range_;
    double share_ = 0.5;
    QWidget* row_ = nullptr;
    QSlider* slider_ = nullptr;
    TextLabel* target_ = nullptr;
    TextLabel* note_ = nullptr;
    std::optional<Appearance> styledFor_;
};

} // namespace quorvel
