#include "QuorvelHelper/ConnectionPool.hpp"
#include "QuorvelHelper/RefusalLog.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

using Ids = std::vector<ConnectionPool::Id>;

// Adds and checks a connection of `uid`; whether it got in, with what was closed for it.
ConnectionPool::Admission connect(ConnectionPool& pool, ConnectionPool::Id id, uid_t uid, bool atTheMachine)
{
    pool.addUnchecked(id);
    return pool.admit(id, uid, atTheMachine);
}

} // namespace

TEST(ConnectionPool, UncheckedConnectionsWaitApartAndTheOldestGoFirst)
{
    FakeClock clock;
    ConnectionPool pool({}, clock);
    const uid_t app = 1000;
    // A loop of raw connections of the app's own user: they never count against that user's limit.
    for (ConnectionPool::Id id = 1; id <= 8; ++id)
        EXPECT_TRUE(pool.addUnchecked(id).empty());
    EXPECT_EQ(pool.addUnchecked(9), Ids{1});
    EXPECT_EQ(pool.addUnchecked(10), Ids{2});
    EXPECT_TRUE(pool.admit(10, app, false).admitted);
    for (ConnectionPool::Id id = 11; id <= 26; ++id)
        pool.addUnchecked(id);
    EXPECT_EQ(pool.checkedOf(app), 1);
    EXPECT_TRUE(pool.contains(10));
    EXPECT_FALSE(pool.admit(3, app, false).admitted); // dropped while it was being checked

    // A check that outlasts its deadline is not admitted, and the sweep drops the ones still waiting.
    pool.addUnchecked(30);
    clock.advance(2.5);
    EXPECT_STREQ(pool.admit(30, app, false).refusal, "its check took too long");
    Ids expired = pool.expired();
    EXPECT_EQ(expired.size(), 7u); // one of the eight made room for the late check
    EXPECT_TRUE(pool.contains(10));
}

TEST(ConnectionPool, TheUserAtTheMachineAlwaysGetsInByClosingTheLongestIdle)
{
    FakeClock clock;
    ConnectionPool pool({}, clock);
    const uid_t member = 1001, atTheMachine = 1000;
    ConnectionPool::Id id = 1;
    // Five checked connections of one user: the fifth waits for one of theirs to end.
    for (int i = 0; i < 4; ++i, clock.advance(1))
        EXPECT_TRUE(connect(pool, id++, member, false).admitted);
    EXPECT_STREQ(connect(pool, id++, member, false).refusal, "the user has the most connections allowed");
    // 28 more of other users fill the helper's 32.
    for (uid_t uid = 2000; uid < 2028; ++uid, clock.advance(1))
        EXPECT_TRUE(connect(pool, id++, uid, false).admitted);
    EXPECT_STREQ(connect(pool, id++, 3000, false).refusal, "the helper has the most connections it keeps");

    // The first of the member's connections holds the fans; the one idle longest that holds nothing is
    // closed for the user at the machine.
    pool.touch(1, true);
    ConnectionPool::Admission app = connect(pool, 100, atTheMachine, true);
    EXPECT_TRUE(app.admitted);
    EXPECT_EQ(app.closed, Ids{2});
    // At their own limit, the user at the machine closes their own idle connection, not someone else's.
    for (ConnectionPool::Id more = 101; more <= 103; ++more, clock.advance(1)) {
        ConnectionPool::Admission another = connect(pool, more, atTheMachine, true);
        EXPECT_TRUE(another.admitted);
        EXPECT_EQ(another.closed.size(), 1u);
    }
    pool.touch(100, false); // the app just asked something
    ConnectionPool::Admission fifth = connect(pool, 104, atTheMachine, true);
    EXPECT_TRUE(fifth.admitted);
    EXPECT_EQ(fifth.closed, Ids{101});
    EXPECT_EQ(pool.checkedOf(atTheMachine), 4);
}

TEST(ConnectionPool, IdleCheckedConnectionsThatHoldNothingAreClosed)
{
    FakeClock clock;
    ConnectionPool pool({}, clock);
    connect(pool, 1, 1000, false);
    connect(pool, 2, 1000, false);
    connect(pool, 3, 1000, false);
    pool.touch(2, true);
    clock.advance(59);
    pool.touch(3, false);
    EXPECT_TRUE(pool.expired().empty());
    clock.advance(1);
    EXPECT_EQ(pool.expired(), Ids{1});
    clock.advance(600);
    EXPECT_EQ(pool.expired(), Ids{3});
    EXPECT_TRUE(pool.contains(2)); // it holds the fans: its lease, not idleness, ends it
}

TEST(RefusalLog, OneLineAMinuteForEachUserWithTheCountOfTheRest)
{
    FakeClock clock;
    std::vector<std::string> lines;
    RefusalLog log(clock, [&](const std::string& line) { lines.push_back(line); });
    for (int i = 0; i < 366; ++i) {
        log.report(1000, "refused a connection: executable /usr/bin/python3 is not the installed app or tool");
        clock.advance(0.1);
    }
    log.report(1001, "refused a connection: the process has ended");
    log.flush();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "refused a connection: executable /usr/bin/python3 is not the installed app or tool (uid 1000)",
                         "refused a connection: the process has ended (uid 1001)"}));
    clock.advance(30);
    log.flush();
    EXPECT_EQ(lines.back(), "and 365 more about connections of uid 1000 in the minute after that");
    log.report(1000, "refused a connection: the process has ended");
    EXPECT_EQ(lines.back(), "refused a connection: the process has ended (uid 1000)");
    clock.advance(60);
    log.flush();
    EXPECT_EQ(lines.size(), 4u); // nothing more to count
}
