#pragma once
// The app's main window: while onboarding is under way only the onboarding, in a window of fixed size per
// page; afterwards the dark sidebar and the current screen, built anew on each change of screen. Above the
// layout: the report panel and the fix panel (never during onboarding) and the toast. The window draws its
// own frame: no system title bar, three window buttons at the top left, resizing handed to the window system.
// A move by the top strip follows the pointer only while the button is down: the window moves itself on
// each motion with the button held (a move handed to an X11 window manager on the press would outlive a
// click that is already over and follow the pointer until the next click); on Wayland, where a window cannot
// place itself, the compositor moves it.

#include "Platform/Settings/SettingKeys.hpp"
#include "QuorvelApp/Window/WindowConfigurator.hpp"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AppModel;
class HelperLinkStatus;
class SettingsStore;
class SheetOverlay;
class Sidebar;
class Toast;
class WindowButton;

class MainWindow : public QWidget, private ConfigurableWindow {
public:
    static constexpr std::string_view frameKey = SettingKeys::mainWindowFrame.name;

    MainWindow(AppModel& model, HelperLinkStatus& helper, SettingsStore& settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Builders of the two panels; placeholders until their screens register.
    static std::function<QWidget*(AppModel&)>& reportSheetBuilder();
    static std::function<QWidget*(AppModel&)>& fixSheetBuilder();

    QWidget* content() const { return content_; }
    QWidget* onboarding() const { return onboarding_; }
    Sidebar* sidebar() const { return sidebar_; }
    SheetOverlay* reportOverlay() const { return report_; }
    SheetOverlay* fixOverlay() const { return fix_; }
    Toast* toast() const { return toast_; }
    WindowLayout layout() const;
    const WindowConfigurator& configurator() const { return configurator_; }

    // Called on show, hide, minimise, exposure and closing, with whether the window is closing now.
    std::function<void(bool closing)> onVisibilityEvent;
    // Called each time the window's content comes on screen.
    std::function<void()> onShown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ConfigurableWindow
    void setResizable(bool resizable) override;
    void setMinimumSize(QSizeF size) override;
    void setMaximumSize(std::optional<QSizeF> size) override;
    QRectF availableArea() const override;
    void setFrame(const QRectF& frame, bool animated) override;
    std::string autosaveName() const override { return autosaveName_; }
    void setAutosaveName(const std::string& name) override { autosaveName_ = name; }
    bool hasSavedFrame(const std::string& name) const override;
    bool restoreSavedFrame(const std::string& name) override;
    void saveFrame() override;
    void placeButtons() override;

    void applyLayout(bool animated);
    void rebuildContent();
    void refreshOverlays();
    void refreshToast();
    Qt::Edges edgesAt(const QPoint& position) const;
    void reportVisibility(bool closing);

    AppModel& model_;
    HelperLinkStatus& helper_;
    SettingsStore& settings_;
    WindowConfigurator configurator_;
    std::string autosaveName_ = "main";
    // A press on the top strip: where it was on screen and where the window was; moving once the pointer
    // went past the drag distance with the button held.
    struct StripDrag {
        QPointF pressedAt;
        QPoint windowAt;
        bool moving = false;
    };
    std::optional<StripDrag> stripDrag_;
    bool resizable_ = true;

    QWidget* normal_ = nullptr;
    Sidebar* sidebar_ = nullptr;
    QWidget* contentArea_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* onboarding_ = nullptr;
    SheetOverlay* report_ = nullptr;
    SheetOverlay* fix_ = nullptr;
    Toast* toast_ = nullptr;
    std::array<WindowButton*, 3> buttons_{};
    QTimer saveTimer_;
    bool configured_ = false;
};

} // namespace quorvel
