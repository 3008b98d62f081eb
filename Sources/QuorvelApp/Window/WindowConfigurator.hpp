#pragma once
// Gives the main window its shape for the current layout: pinned to an onboarding page's size without a
// resize handle, or the resizable main window with a 1000 × 680 minimum whose frame is kept under
// "NSWindow Frame main". It drives the window through ConfigurableWindow, so the rules run against a fake in
// tests.

#include "QuorvelApp/Window/WindowLayout.hpp"

#include <QRectF>

#include <optional>
#include <string>

namespace quorvel {

// What the configurator needs of a window.
class ConfigurableWindow {
public:
    virtual ~ConfigurableWindow() = default;

    virtual void setResizable(bool resizable) = 0;
    virtual void setMinimumSize(QSizeF size) = 0;
    // No maximum when absent.
    virtual void setMaximumSize(std::optional<QSizeF> size) = 0;
    // The usable area of the window's screen (or the primary screen); empty when there is none.
    virtual QRectF availableArea() const = 0;
    virtual void setFrame(const QRectF& frame, bool animated) = 0;

    // The name the window's frame is remembered under ("" = not remembered).
    virtual std::string autosaveName() const = 0;
    virtual void setAutosaveName(const std::string& name) = 0;
    // Whether a frame was saved under that name, and restoring or saving it.
    virtual bool hasSavedFrame(const std::string& name) const = 0;
    virtual bool restoreSavedFrame(const std::string& name) = 0;
    virtual void saveFrame() = 0;
    // Puts the window buttons back in their places.
    virtual void placeButtons() = 0;
};

class WindowConfigurator {
public:
    static constexpr const char* defaultAutosaveName = "main";

    explicit WindowConfigurator(ConfigurableWindow& window) : window_(window) {}

    // Applies `layout`; the first call sets the window up, later calls act only on a change.
    void apply(const WindowLayout& layout, bool animated);
    const std::optional<WindowLayout>& layout() const { return layout_; }
    // Centres a window of `size` on its screen, never larger than the screen.
    void setSize(QSizeF size, bool animated);

private:
    void fixedSetUp(QSizeF size, bool animated);
    void mainSetUp(bool first);

    ConfigurableWindow& window_;
    std::optional<WindowLayout> layout_;
    std::optional<std::string> savedAutosaveName_;
};

} // namespace quorvel
