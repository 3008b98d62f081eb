// The host program's checks from the command line: the timeline it would show and one widget drawn to a
// PNG, both from the shared folder its property list names.

#include "ToolRun.hpp"

#include "QuorvelShared/Json.hpp"
#include "QuorvelWidgetShared/WidgetSnapshot.hpp"
#include "Support/TestPaths.hpp"

#include <QImage>

#include <gtest/gtest.h>

#include <ctime>

namespace quorvel::testing {
namespace {

// The host runs as a separate process in these checks, so it is found by its place inside the
// built app bundle under QUORVEL_BINARY_DIR.
std::string host()
{
    return std::string(QUORVEL_BINARY_DIR) + "/Quorvel.app/Contents/PlugIns/QuorvelWidgets";
}

// Both the place where the tests write a snapshot and the base of the icon path they expect back,
// so it has to agree with the folder the host works out from home.environment().
std::string shared(const ToolHome& home)
{
    return home.folder.path("data/Quorvel/shared");
}

TEST(HostCommand, PrintsTheTimelineOfTheSharedFolder)
{
    ToolHome home(false);
    // Nothing has been written to the shared folder yet, so one entry, the notice, is the whole
    // timeline.
    ToolResult empty = runTool({host(), "--print-timeline"}, home.environment());
    ASSERT_EQ(empty.exitCode, 0) << empty.errors;
    std::optional<json::Value> timeline = json::parse(empty.output);
    ASSERT_TRUE(timeline);
    ASSERT_EQ((*timeline)["entries"].size(), 1u);
    EXPECT_EQ((*timeline)["entries"][0]["shows"], "notice");
    EXPECT_EQ((*timeline)["entries"][0]["iconFolder"], shared(home) + "/icons");

    WidgetSnapshot snapshot = WidgetSnapshot::placeholder();
    // The host reads the real clock in its own process, so the snapshot is dated with the real
    // time too. With an old date the content entries would be missing.
    snapshot.at = static_cast<double>(std::time(nullptr));
    ASSERT_TRUE(snapshot.write(shared(home)));
    timeline = json::parse(runTool({host(), "--print-timeline"}, home.environment()).output);
    ASSERT_TRUE(timeline);
    ASSERT_EQ((*timeline)["entries"].size(), 3u);
    EXPECT_EQ((*timeline)["entries"][0]["shows"], "content");
    EXPECT_EQ((*timeline)["entries"][0]["age"], nullptr);
    // Past the widgets' refresh the numbers say when they are from, then the notice takes over.
    EXPECT_EQ((*timeline)["entries"][1]["date"], snapshot.at + 301);
    EXPECT_EQ((*timeline)["entries"][1]["shows"], "content");
    EXPECT_TRUE((*timeline)["entries"][1]["age"].is_string());
    EXPECT_EQ((*timeline)["entries"][2]["date"], snapshot.at + 601);
    EXPECT_EQ((*timeline)["entries"][2]["shows"], "notice");
    // The reload counts from the moment the host ran, a little after snapshot.at, which is also
    // cut to whole seconds. The 30 s leave room for a slow start.
    EXPECT_NEAR((*timeline)["reloadAfter"].get<double>(), snapshot.at + 300, 30);
}

TEST(HostCommand, RendersOneWidgetWithoutWritingThroughALink)
{
    ToolHome home(false);
    WidgetSnapshot snapshot = WidgetSnapshot::placeholder();
    snapshot.at = static_cast<double>(std::time(nullptr));
    ASSERT_TRUE(snapshot.write(shared(home)));
    // The output name is a link to this file. The text must survive while today.png itself reads
    // back as the picture.
    const std::string victim = home.folder.write("victim.txt", "keep me");
    home.folder.link("today.png", victim);

    ToolResult drawn = runTool({host(), "--render", "today", "--out", home.folder.path("today.png"), "-qv.appearance", "dark"},
                               home.environment());
    ASSERT_EQ(drawn.exitCode, 0) << drawn.errors;
    EXPECT_EQ(readText(victim), "keep me");
    // The Today widget measures 364 by 382 points, drawn here at two pixels to the point.
    EXPECT_EQ(QImage(QString::fromStdString(home.folder.path("today.png"))).size(), QSize(728, 764));

    // An unknown widget, a missing --out and an unknown option each have to end with exit code 2.
    // wrong[1] is safe to print because every list has at least two words.
    for (std::vector<std::string> wrong : {std::vector<std::string>{host(), "--render", "clock", "--out", "x.png"},
                                           {host(), "--render", "today"},
                                           {host(), "--frobnicate"}})
        EXPECT_EQ(runTool(wrong, home.environment()).exitCode, 2) << wrong[1];
}

} // namespace
} // namespace quorvel::testing
