/*
 * Runs the reader benchmark over two roots, the live machine's "/" and the fixture laptop's, and
 * checks the table it returns. One pass must give the seven expected rows in order, each with a
 * finite cost of zero or more; zero passes must give NaN costs. Both tests take their flags from a
 * fixture class that keeps settings in a temporary file and removes it afterwards.
 */
#include "ReaderBench.hpp"

#include "Platform/Settings/SettingsStore.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

using namespace quorvel;

namespace {

class ReaderBenchTest : public ::testing::Test {
protected:
    std::filesystem::path settingsFile =
        std::filesystem::temp_directory_path() / ("reader-bench-" + std::to_string(getpid()) + ".json");
    // Members are built in declaration order, and this one needs settingsFile just as flags needs
    // settings, so the three must stay in this order.
    SettingsStore settings{settingsFile};
    FeatureFlags flags{settings, [](const std::string&) {}};

    void TearDown() override { std::filesystem::remove(settingsFile); }
};

const char* const expectedNames[] = {"heat (HID sensors + SMC)",
                                     "gpu (overall + per app)",
                                     "battery",
                                     "disk",
                                     "memory",
                                     "cpu",
                                     "network totals"};

} // namespace

TEST_F(ReaderBenchTest, SevenRowsInTableOrderWithFiniteCosts)
{
    // This machine has no battery, sensors or GPU: their rows are still there and still timed.
    const std::string roots[] = {"/", std::string(QUORVEL_FIXTURES_DIR) + "/Readers/laptop"};
    for (const std::string& root : roots) {
        SCOPED_TRACE(root);
        std::vector<ReaderBench::Row> rows = ReaderBench::run(1, flags, root);
        // Stops the test on a wrong count, before the loop indexes expectedNames by row.
        ASSERT_EQ(rows.size(), 7u);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, expectedNames[i]);
            EXPECT_TRUE(std::isfinite(rows[i].milliseconds)) << rows[i].name;
            EXPECT_GE(rows[i].milliseconds, 0.0) << rows[i].name;
        }
    }
}

TEST_F(ReaderBenchTest, NoPassesTimesNothing)
{
    for (const ReaderBench::Row& row : ReaderBench::run(0, flags))
        EXPECT_TRUE(std::isnan(row.milliseconds)) << row.name;
}
