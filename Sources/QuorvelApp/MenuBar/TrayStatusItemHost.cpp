/*
 * Implements the panel item over Qt's tray icon, which shows pictures only. Images and drawn
 * titles both become the icon, so whichever was set last is what shows. Titles and the panel's
 * darkness take their ink from the tray's announced foreground, or from the desktop's scheme
 * without one. Each item refers back to its host, so the host must outlive the items it makes.
 */
#include "QuorvelApp/MenuBar/TrayStatusItemHost.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/TabularText.hpp"
#include "QuorvelApp/MenuBar/PaneGlyph.hpp"
#include "QuorvelApp/MenuBar/TrayColors.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

#include <cmath>

namespace quorvel {

namespace {

class TrayStatusItem : public StatusItem {
public:
    TrayStatusItem(const TrayStatusItemHost& host, double ratio) : host_(host), ratio_(ratio)
    {
        QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a plain click or a double click counts; other activations, such as a middle
            // click, are ignored.
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && onClick_)
                onClick_(QCursor::pos());
        });
    }

    void setImage(const QImage& image) override
    {
        if (image.isNull())
            return;
        icon_.setIcon(QIcon(QPixmap::fromImage(image)));
    }
    void setTitle(const QString& title) override
    {
        if (!title.isEmpty())
            icon_.setIcon(QIcon(QPixmap::fromImage(TrayStatusItemHost::renderTitle(title, host_.panelIsDark(), ratio_))));
    }
    void setToolTip(const QString& text) override { icon_.setToolTip(text); }
    void setAccessibilityLabel(const QString& text) override
    {
        // The label stands in only while no tooltip is set, so labels set after a tooltip change
        // nothing.
        if (icon_.toolTip().isEmpty())
            icon_.setToolTip(text);
    }
    void setVisible(bool visible) override { icon_.setVisible(visible); }
    bool isVisible() const override { return icon_.isVisible(); }
    std::optional<QRect> geometry() const override
    {
        const QRect rect = icon_.geometry();
        // An empty rectangle means that the tray gave no place; callers then get none and can
        // place by the click instead.
        if (rect.isEmpty())
            return std::nullopt;
        return rect;
    }
    void setOnClick(std::function<void(QPoint)> onClick) override { onClick_ = std::move(onClick); }

private:
    QSystemTrayIcon icon_;
    const TrayStatusItemHost& host_;
    double ratio_;
    std::function<void(QPoint)> onClick_;
};

} // namespace

std::unique_ptr<StatusItem> TrayStatusItemHost::makeItem(const std::string&)
{
    // The pixel ratio is read once here and kept for the item's titles.
    return std::make_unique<TrayStatusItem>(*this, devicePixelRatio());
}

bool TrayStatusItemHost::panelIsDark() const
{
    const std::optional<std::vector<std::uint32_t>> announced = TrayColors::readAnnounced();
    return TrayColors::panelIsDark(announced ? TrayColors::foreground(*announced) : std::nullopt, desktop_);
}

double TrayStatusItemHost::devicePixelRatio() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

QImage TrayStatusItemHost::renderTitle(const QString& title, bool darkPanel, double devicePixelRatio)
{
    QFont font = systemFont(12, FontWeight::medium);
    const double width = std::ceil(tabularWidth(font, title)) + 4;
    const double height = 22;
    // A text 30.2 wide gives 31 + 4 = 35, so at ratio 2 the image is 70 by 44 pixels, while
    // painting goes on in units of 35 by 22.
    QImage image(static_cast<int>(width * devicePixelRatio), static_cast<int>(height * devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(PaneGlyph::ink(darkPanel));
    const QFontMetricsF metrics(font);
    // Centres the line on its baseline: with ascent 12 and descent 4 this is (22 + 8) / 2 = 15, so
    // the text spans 3 to 19.
    drawTabularText(painter, QPointF(2, (height + metrics.ascent() - metrics.descent()) / 2), title);
    return image;
}

} // namespace quorvel
