// A writer killed in the middle of its work leaves a sound file that holds every minute it committed.
#include "HistoryTestSupport.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

constexpr int appsPerMinute = 15;

// Runs in the child: writes one minute after another and reports each one once it has committed.
[[noreturn]] void writeMinutesForever(const std::string& path, int report)
{
    db::DatabaseError error;
    auto store = HistoryStore::open(path, error);
    if (!store)
        _exit(2);
    std::vector<AppRecord> apps;
    for (int i = 0; i < appsPerMinute; ++i)
        apps.push_back(app("app" + std::to_string(i)));
    for (std::int64_t t = 1'800'000'000;; t += 60) {
        std::vector<MinuteSample> minutes;
        for (const auto& a : apps)
            minutes.push_back(minute(a.key, t, 1'000'000'000));
        if (store->write(apps, minutes, {}, {systemMinute(t)}, double(t)))
            _exit(3);
        if (::write(report, &t, sizeof t) != sizeof t)
            _exit(4);
    }
}

std::vector<std::int64_t> readReported(int fd, std::size_t atLeast, int timeoutMilliseconds)
{
    std::vector<std::int64_t> reported;
    std::int64_t t = 0;
    while (reported.size() < atLeast) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, timeoutMilliseconds) <= 0)
            break;
        if (::read(fd, &t, sizeof t) != sizeof t)
            break;
        reported.push_back(t);
    }
    return reported;
}

} // namespace

TEST(HistoryCrash, KilledWriterLeavesEveryCommittedMinute)
{
    TempFolder folder;
    const std::string path = (folder.path / "history.sqlite").string();
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        writeMinutesForever(path, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    auto reported = readReported(pipeEnds[0], 200, 10'000);
    ASSERT_EQ(::kill(child, SIGKILL), 0); // mid-run: the child is still writing
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Minutes reported between our last read and the kill were committed too.
    for (std::int64_t t = 0; ::read(pipeEnds[0], &t, sizeof t) == sizeof t;)
        reported.push_back(t);
    ::close(pipeEnds[0]);
    ASSERT_GE(reported.size(), 200u);

    db::DatabaseError error;
    auto store = HistoryStore::open(path, error);
    ASSERT_TRUE(store) << error.message;
    std::optional<std::string> integrity;
    std::int64_t minutes = 0, rows = 0, missing = 0;
    store->read([&](db::DatabaseConnection& c) {
        integrity = c.fetchValue("PRAGMA integrity_check")->text();
        minutes = c.fetchValue("SELECT COUNT(*) FROM system_minute")->integer().value_or(0);
        rows = c.fetchValue("SELECT COUNT(*) FROM sample_minute")->integer().value_or(0);
        for (auto t : reported)
            if (c.fetchValue("SELECT COUNT(*) FROM sample_minute WHERE t = ?", {t})->integer() !=
                appsPerMinute)
                ++missing;
    });
    EXPECT_EQ(integrity, "ok");
    EXPECT_EQ(missing, 0);
    // At most the one minute in flight was committed without being reported.
    EXPECT_GE(minutes, std::int64_t(reported.size()));
    EXPECT_LE(minutes, std::int64_t(reported.size()) + 1);
    EXPECT_EQ(rows, minutes * appsPerMinute);
}
