/*
 * Checks, on plain path strings, which macOS bundles enclose an executable and whether it is the
 * main executable of a given app. The three look-ups differ in whether they take the first or last
 * match and whether bundles other than apps count.
 */
#include "Platform/Bundles/BundlePaths.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace quorvel;

namespace {

// An app within an app with a service inside, so that each look-up has a different answer.
const std::string nested =
    "/Applications/Foo.app/Contents/Frameworks/Bar.app/Contents/XPCServices/Baz.xpc/Contents/MacOS/Baz";

struct AppCase {
    std::string path;
    std::optional<std::string> outermost;
    std::optional<std::string> innermost;
    std::optional<std::string> bundle;
};

} // namespace

TEST(BundlePaths, FindsTheAppsAndBundlesInAPath)
{
    // A bundle counts only when the path continues inside it, so the bare Foo.app finds nothing.
    // An .xpc or .appex is a bundle but no app, which leaves Foo.app as the innermost app around
    // Share.appex. Case matters: .APP is not recognised.
    const AppCase cases[] = {
        {nested, "/Applications/Foo.app", "/Applications/Foo.app/Contents/Frameworks/Bar.app",
         "/Applications/Foo.app/Contents/Frameworks/Bar.app/Contents/XPCServices/Baz.xpc"},
        {"/Applications/Foo.app", std::nullopt, std::nullopt, std::nullopt},
        {"/Applications/Foo.app/Contents/MacOS/Foo", "/Applications/Foo.app", "/Applications/Foo.app",
         "/Applications/Foo.app"},
        {"/Applications/Foo.app/Contents/Library/LoginItems/Agent.app/Contents/MacOS/Agent",
         "/Applications/Foo.app", "/Applications/Foo.app/Contents/Library/LoginItems/Agent.app",
         "/Applications/Foo.app/Contents/Library/LoginItems/Agent.app"},
        {"/Applications/Foo.app/Contents/PlugIns/Share.appex/Contents/MacOS/Share", "/Applications/Foo.app",
         "/Applications/Foo.app", "/Applications/Foo.app/Contents/PlugIns/Share.appex"},
        {"/Library/Services/Only.xpc/Contents/MacOS/Only", std::nullopt, std::nullopt,
         "/Library/Services/Only.xpc"},
        {"/Applications/FOO.APP/Contents/MacOS/Foo", std::nullopt, std::nullopt, std::nullopt},
        {"/usr/bin/top", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const AppCase& item : cases) {
        SCOPED_TRACE(item.path);
        EXPECT_EQ(BundlePaths::outermostApp(item.path), item.outermost);
        EXPECT_EQ(BundlePaths::innermostApp(item.path), item.innermost);
        EXPECT_EQ(BundlePaths::innermostBundle(item.path), item.bundle);
    }
}

TEST(BundlePaths, MainExecutableSitsDirectlyInContentsMacOS)
{
    const std::string app = "/Applications/Foo.app";
    EXPECT_TRUE(BundlePaths::isMainExecutable("/Applications/Foo.app/Contents/MacOS/Foo", app));
    // An empty file name passes; what disqualifies a path is a further folder below MacOS, as in
    // the next check.
    EXPECT_TRUE(BundlePaths::isMainExecutable("/Applications/Foo.app/Contents/MacOS/", app));
    EXPECT_FALSE(BundlePaths::isMainExecutable("/Applications/Foo.app/Contents/MacOS/Sub/Tool", app));
    EXPECT_FALSE(BundlePaths::isMainExecutable("/Applications/Foo.app/Contents/Resources/Foo", app));
    // Foo.apps begins with the text Foo.app, so the app's path has to end at a slash to match.
    EXPECT_FALSE(BundlePaths::isMainExecutable("/Applications/Foo.apps/Contents/MacOS/Foo", app));
}
