#pragma once
// The panel over QSystemTrayIcon: an XEmbed tray on X11 or a StatusNotifierItem host. Texts are drawn into
// the icon (tray slots show pictures only) and repeated in the tooltip.

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/MenuBar/StatusItemHost.hpp"

namespace quorvel {

class TrayStatusItemHost : public StatusItemHost {
public:
    // `desktop` is the desktop's colour scheme, for a tray that does not announce its colours.
    explicit TrayStatusItemHost(Appearance desktop) : desktop_(desktop) {}

    std::unique_ptr<StatusItem> makeItem(const std::string& autosaveName) override;
    // The tray's announced colours where it has them (asked anew each time: a panel may change its theme),
    // else the desktop's colour scheme.
    bool panelIsDark() const override;
    double devicePixelRatio() const override;

    // The text drawn as a picture: 12-pixel medium digits in the panel's ink, as tall as a panel slot.
    static QImage renderTitle(const QString& title, bool darkPanel, double devicePixelRatio);

private:
    Appearance desktop_;
};

} // namespace quorvel
