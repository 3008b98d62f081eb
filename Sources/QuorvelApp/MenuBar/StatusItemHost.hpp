#pragma once
// The panel (system tray) as the menu-bar code uses it: it makes items, each showing an image or a short
// text, with a tooltip, and reports clicks. The app's host is QSystemTrayIcon; tests use a recording fake.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class StatusItem {
public:
    virtual ~StatusItem() = default;
    // An image for the item (a null image removes it).
    virtual void setImage(const QImage& image) = 0;
    // A short text drawn as the item's picture (an empty text removes it).
    virtual void setTitle(const QString& title) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void setAccessibilityLabel(const QString& text) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Where the item sits on screen; absent when the panel does not say (StatusNotifierItem hosts).
    virtual std::optional<QRect> geometry() const = 0;
    // Runs on a click with the pointer's position at that moment.
    virtual void setOnClick(std::function<void(QPoint)> onClick) = 0;
};

class StatusItemHost {
public:
    virtual ~StatusItemHost() = default;
    // A new item; `autosaveName` names its place where the panel remembers places.
    virtual std::unique_ptr<StatusItem> makeItem(const std::string& autosaveName) = 0;
    // Whether the panel behind the items is dark, which decides the ink of the glyph and texts.
    virtual bool panelIsDark() const = 0;
    virtual double devicePixelRatio() const = 0;
};

} // namespace quorvel
