#pragma once
// Where the alert banner goes. On a screen with a camera housing at its top edge (a top inset above 0) it
// hangs from the housing, flat-topped; on any other screen it floats 8 pixels under the top of the usable
// area (below a top panel), all four corners round. Qt's screen coordinates: y grows downwards.

#include <QRectF>

#include <optional>
#include <vector>

namespace quorvel {

struct BannerScreen {
    // The whole screen and the part not taken by panels.
    QRectF frame;
    QRectF available;
    // Height of the camera housing at the top edge; 0 on every Linux screen, set by tests.
    double topInset = 0;
    bool isPrimary = false;
};

struct BannerPlacement {
    QRectF frame;
    // Height of the housing area above the content, 0 when not attached.
    double topInset = 0;
    bool attached = false;
    friend bool operator==(const BannerPlacement&, const BannerPlacement&) = default;
};

namespace BannerGeometry {

inline constexpr double width = 422;
inline constexpr double rowHeight = 66;
inline constexpr double gapBelowPanel = 8;
// The banner slides down this far while fading in.
inline constexpr double slideDistance = 14;

// The first screen with a housing, else the primary screen, else the first; absent without screens.
std::optional<BannerScreen> bannerScreen(const std::vector<BannerScreen>& screens);
BannerPlacement placement(const BannerScreen& screen);

} // namespace BannerGeometry
} // namespace quorvel
