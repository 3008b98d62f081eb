#pragma once
// The banner's content: the app's icon, the alert's title and detail on one line each, "Later" and the
// alert's action, on a black shape hanging from the top. Titles and details are drawn as plain text.

#include "QuorvelCore/Alerts/AlertEvent.hpp"

#include <QWidget>

#include <functional>

namespace quorvel {

class BannerButton;

class NotchBannerView : public QWidget {
public:
    static constexpr double bottomRadius = 28;

    struct Actions {
        std::function<void()> onAction;
        std::function<void()> onLater;
        std::function<void(bool)> onHover;
    };

    NotchBannerView(const AlertEvent& event, double topInset, bool attached, Actions actions, QWidget* parent = nullptr);

    BannerButton* laterButton() const { return later_; }
    // Absent when the alert offers no action.
    BannerButton* actionButton() const { return action_; }
    // The banner's outline: flat top when attached.
    static QPainterPath outline(const QRectF& rect, bool attached);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool attached_;
    Actions actions_;
    BannerButton* later_ = nullptr;
    BannerButton* action_ = nullptr;
};

} // namespace quorvel
