#pragma once
// The app's item in the panel: the glyph for the current health state, and the popover that drops from it.
// A click opens or closes the popover; the popover's showing and closing tell the model, so the sampler runs
// at its visible period and the model publishes while the popover can be seen.

#include "QuorvelApp/MenuBar/PaneGlyph.hpp"
#include "QuorvelApp/MenuBar/StatusItemHost.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace quorvel {

class AppModel;
class PopoverView;

// The popover's window: frameless; closes on a click elsewhere unless it was opened to stay.
class PopoverWindow : public QWidget {
public:
    PopoverWindow(AppModel& model, std::function<void(bool shown)> onVisibility);
    // Shows the popover next to the item (or at the click); `transient` closes it on a click elsewhere.
    void present(const std::optional<QRect>& item, QPoint click, bool transient);
    PopoverView* view() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PopoverView* view_;
    std::function<void(bool)> onVisibility_;
};

class StatusItemController {
public:
    StatusItemController(AppModel& model, StatusItemHost& host);
    ~StatusItemController();

    StatusItem& item() { return *item_; }
    PopoverWindow& popover() { return *popover_; }
    PaneGlyph::Light light() const { return light_; }
    void setLight(PaneGlyph::Light light) { light_ = light; }
    // What the item shows now: (light, dark panel); empty forces the next redraw.
    std::optional<std::pair<PaneGlyph::Light, bool>>& drawn() { return drawn_; }

    // Puts the glyph for `light` and the panel's darkness on the item when it differs from what it shows.
    void redraw();
    void togglePopover(std::optional<QPoint> click = std::nullopt);
    // Opens the popover so that it stays until closed by the app or a toggle.
    void showPopover();
    void closePopover();
    bool isPopoverShown() const;

private:
    void popoverVisibilityChanged(bool shown);

    AppModel& model_;
    StatusItemHost& host_;
    std::unique_ptr<StatusItem> item_;
    std::unique_ptr<PopoverWindow> popover_;
    PaneGlyph::Light light_ = PaneGlyph::Light::quiet;
    std::optional<std::pair<PaneGlyph::Light, bool>> drawn_;
    QPoint lastClick_;
};

} // namespace quorvel
