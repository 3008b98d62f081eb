// The pure rules of start-up: which windows make the app visible, when updates are on, the version text and
// the window-system platform.

#include "QuorvelApp/Shell/QuorvelApplication.hpp"
#include "QuorvelApp/Shell/Updates.hpp"
#include "QuorvelApp/Shell/VisibilityRule.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A window that makes the app visible as it stands. Most cases copy it and change one field, so a
// different result comes from that field. The braces fill WindowFacts in member order, so moving
// its fields would change what these values mean.
WindowFacts mainWindow()
{
    return {"main", true, false, true, false};
}

TEST(VisibilityRule, Table)
{
    WindowFacts minimized = mainWindow();
    minimized.minimized = true;
    WindowFacts covered = mainWindow();
    covered.exposed = false;
    WindowFacts closing = mainWindow();
    closing.closing = true;
    WindowFacts settings = mainWindow();
    settings.identifier = "settings";
    WindowFacts unnamed = mainWindow();
    unnamed.identifier = "";
    WindowFacts hidden = mainWindow();
    hidden.visible = false;

    struct Case {
        const char* name;
        std::vector<WindowFacts> windows;
        bool applicationHidden;
        bool alwaysVisible;
        bool expected;
    };
    // The three flags after the windows are applicationHidden, alwaysVisible and the expected
    // result. With alwaysVisible set, a minimised or covered main window still counts, and so does
    // a hidden application. It doesn't help a window that is closing or not visible, and windows
    // with another identifier or an empty one don't count.
    const std::vector<Case> cases = {
        {"shown main window", {mainWindow()}, false, false, true},
        {"no windows", {}, false, false, false},
        {"minimised", {minimized}, false, false, false},
        {"covered", {covered}, false, false, false},
        {"covered, always visible", {covered}, false, true, true},
        {"minimised, always visible", {minimized}, false, true, true},
        {"closing main window", {closing}, false, false, false},
        {"closing main window, always visible", {closing}, false, true, false},
        {"settings window alone", {settings}, false, false, false},
        {"window without identifier", {unnamed}, false, false, false},
        {"two alike, only one main", {settings, mainWindow()}, false, false, true},
        {"application hidden", {mainWindow()}, true, false, false},
        {"application hidden, always visible", {mainWindow()}, true, true, true},
        {"not visible, always visible", {hidden}, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisibilityRule::mainWindowVisible(c.windows, c.applicationHidden, c.alwaysVisible), c.expected)
            << c.name;
}

TEST(Updates, GatingAndVersion)
{
    // Updates need a named feed and a key that is neither missing nor empty and doesn't begin with
    // "REPLACE_WITH_".
    EXPECT_FALSE(Updates::isConfigured(std::nullopt, "key"));
    EXPECT_FALSE(Updates::isConfigured("https://example.invalid/feed", std::nullopt));
    EXPECT_FALSE(Updates::isConfigured("https://example.invalid/feed", ""));
    EXPECT_FALSE(Updates::isConfigured("https://example.invalid/feed", "REPLACE_WITH_YOUR_KEY"));
    EXPECT_FALSE(Updates::isConfigured("https://example.invalid/feed", "REPLACE_WITH_"));
    // The text rules a key out only as a prefix. Here it starts at index 3, so the key is
    // accepted.
    EXPECT_TRUE(Updates::isConfigured("https://example.invalid/feed", "abcREPLACE_WITH_"));
    EXPECT_TRUE(Updates::isConfigured("", "key")) << "the feed only has to be named";

    // A missing version and an empty one both read "dev"; other text is passed on unchanged.
    EXPECT_EQ(Updates::versionText(std::nullopt), "dev");
    EXPECT_EQ(Updates::versionText(""), "dev");
    EXPECT_EQ(Updates::versionText("1.4.2"), "1.4.2");
    EXPECT_FALSE(Updates::shared().hasUpdater()) << "Linux has no update framework";
}

TEST(QuorvelApplication, PlatformFollowsTheDisplay)
{
    // The first argument is the platform chosen explicitly, the second the display. A nullopt
    // result means there is nothing to set, which is how "wayland" stays in force although a
    // display is given.
    EXPECT_EQ(QuorvelApplication::platformFor(std::nullopt, ":0"), "xcb");
    EXPECT_EQ(QuorvelApplication::platformFor(std::nullopt, std::nullopt), "offscreen");
    EXPECT_EQ(QuorvelApplication::platformFor("wayland", ":0"), std::nullopt) << "an explicit choice stays";
}

} // namespace
} // namespace quorvel
