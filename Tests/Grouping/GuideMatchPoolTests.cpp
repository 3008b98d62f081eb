/*
 * Checks that equal guide matches are stored once, by comparing the pointers the pool hands out
 * and not just the values behind them. Two tests use the pool directly; the last goes through a
 * Grouper, where the sharing shows as equal entry addresses for two pids.
 */
#include "GroupingTestSupport.hpp"
#include "QuorvelCore/Grouping/GuideMatchPool.hpp"
#include "QuorvelCore/Grouping/Grouper.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

GuideMatch matchOf(const GuideEntry& item, GuideMatch::Via via = GuideMatch::Via::name,
                   std::optional<std::string> partOf = std::nullopt)
{
    return GuideMatch{item, via, std::move(partOf)};
}

} // namespace

TEST(GuideMatchPool, EqualMatchesShareOneCopyAndAnyDifferenceKeepsItsOwn)
{
    GuideEntry daemon = entry("daemon", {"daemon"}, GuideEntry::Maker::apple, "macOS");
    GuideEntry filled = daemon.filling("Foo");
    // Set by hand so that this entry surely differs from the daemon's in a text. Sharing the two
    // would show one app's wording for another.
    filled.headline = "Foo's daemon is working.";
    GuideMatchPool pool;
    auto first = pool.share(matchOf(daemon));
    EXPECT_EQ(pool.share(matchOf(daemon)), first);
    EXPECT_NE(pool.share(matchOf(filled)), first);
    EXPECT_NE(pool.share(matchOf(daemon, GuideMatch::Via::parentApp, "Foo")), first);
    EXPECT_NE(pool.share(matchOf(daemon, GuideMatch::Via::path)), first);
    EXPECT_EQ(*pool.share(matchOf(daemon)), matchOf(daemon));
    // The four are the plain match, the one with another headline, the one through the parent app
    // and the one through the path. Repeated requests add nothing.
    EXPECT_EQ(pool.size(), 4u);

    auto before = pool.all();
    // Takes plain pointers, so the caller must still hold the match; here first does.
    pool.keepOnly({first.get()});
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(before->size(), 4u); // a table that holds the dropped matches keeps them
    EXPECT_EQ(pool.all()->size(), 1u);
    // The kept match must still be found after the trim, not stored a second time.
    EXPECT_EQ(pool.share(matchOf(daemon)), first);
}

TEST(GuideMatchPool, ManyAppsFillingOneEntryKeepTheirOwnTexts)
{
    GuideEntry helper = entry("helper", {"helper"}, GuideEntry::Maker::thirdParty, "{app}");
    helper.displayName = "{app} Helper";
    helper.headline = "{app} Helper works for {app}.";
    GuideMatchPool pool;
    std::vector<std::shared_ptr<const GuideMatch>> held;
    for (int app = 0; app < 500; ++app)
        held.push_back(pool.share(matchOf(helper.filling("App" + std::to_string(app)))));
    EXPECT_EQ(pool.size(), 500u);
    EXPECT_EQ(held[321]->entry.displayName, "App321 Helper");
    EXPECT_EQ(held[321]->entry.headline, "App321 Helper works for App321.");
    // The request is built anew, so it must be found by its content among 500 matches of one
    // entry.
    EXPECT_EQ(pool.share(matchOf(helper.filling("App321"))), held[321]);
}

TEST(GuideMatchPool, ProcessesOfOneProgramShareTheirMatchThroughTheGrouper)
{
    auto bundles = std::make_shared<FakeBundles>();
    std::vector<GuideEntry> entries{entry("daemon", {"daemon"}, GuideEntry::Maker::apple, "macOS"),
                                    entry("other", {"other"}, GuideEntry::Maker::apple, "macOS")};
    Grouper grouper(std::make_shared<ProcessGuide>(entries), bundles);
    std::vector<ProcessSample> processes{process(10, 1, "/usr/sbin/daemon"), process(11, 1, "/usr/sbin/daemon"),
                                         process(12, 1, "/usr/sbin/other")};
    grouper.group(processes, {}, {});
    const GuideMatches& matches = grouper.guideMatches();
    // Matches are counted per process, so there are three although only two differ. Stopping here
    // on failure keeps the lookups below from using missing results.
    ASSERT_EQ(matches.size(), 3u);
    const GuideEntry* first = matches.entryOf(processes[0].id());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, "daemon");
    // Compares addresses: two equal copies would fail.
    EXPECT_EQ(matches.entryOf(processes[1].id()), first);
    EXPECT_EQ(matches.entryOf(processes[2].id())->id, "other");
}
