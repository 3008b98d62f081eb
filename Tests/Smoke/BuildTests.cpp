#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <filesystem>

// The fixture root the readers' tests rely on exists where the build says.
TEST(Build, FixtureRootExists)
{
    EXPECT_TRUE(std::filesystem::is_directory(QUORVEL_FIXTURES_DIR));
}
