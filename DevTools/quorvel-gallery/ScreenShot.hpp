#pragma once
// The gallery's screenshot mode: builds the main window, one screen, an onboarding page, the popover or the
// banner from an app-model fixture, in the light or the dark appearance, and writes it to a PNG offscreen.

#include <string>

namespace quorvel::gallery {

struct ShotRequest {
    // "window", a screen identifier ("overview", "heat", …), "apps:all" (the Apps screen listing every
    // process), "onboarding:welcome|firstlook|helper",
    // "onboarding:firstlook-sample" (the page with a made-up first look), "popover", "banner", "toast" (the
    // window with a settled toast) or "toast:mid" (the toast on its way in), "widgets" (the four widget views from
    // a sample), or "panel:plain:NAME" / "panel:technical:NAME" (the process panel alone for an app or process).
    std::string subject = "window";
    std::string fixture;
    // A history file for the screens' charts; none leaves history off.
    std::string history;
    // A fixture tree (sys/ below it) whose temperature sensors and fans are read in place of the fixture's
    // heat, as the sampler would read them.
    std::string sysroot;
    std::string appearance = "light";
    std::string output;
    double scale = 2;
};

// 0 on success; otherwise prints why and answers 1.
int shoot(const ShotRequest& request);

} // namespace quorvel::gallery
