#pragma once
// The panel over QSystemTrayIcon: an XEmbed tray on X11 or a StatusNotifierItem host. Texts are drawn into
// the icon (tray slots show pictures only) and repeated in the tooltip.

#include "QuorvelApp/MenuBar/StatusItemHost.hpp"

namespace quorvel {

class TrayStatusItemHost : public StatusItemHost {
public:
    std::unique_ptr<StatusItem> makeItem(const std::string& autosaveName) override;
    // Most Linux panels are dark whatever the window colours; a light desktop colour scheme is not a light panel.
    bool panelIsDark() const override { return true; }
    double devicePixelRatio() const override;

    // The text drawn as a picture: 12-pixel medium digits in the panel's ink, as tall as a panel slot.
    static QImage renderTitle(const QString& title, bool darkPanel, double devicePixelRatio);
};

} // namespace quorvel
