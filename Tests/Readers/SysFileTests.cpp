#include "Platform/SysFiles/SysFile.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(SysFile, ReadCutsAtItsLimitReadWholeRefusesALongerFileReadAllTakesAnyLength)
{
    quorvel::testing::TemporaryFolder folder;
    std::string atLimit = folder.write("eight", "12345678");
    std::string overLimit = folder.write("nine", "123456789");
    std::string empty = folder.write("empty", "");

    EXPECT_EQ(sysfile::readWhole(atLimit, 8), "12345678");
    EXPECT_EQ(sysfile::readWhole(overLimit, 8), std::nullopt);
    EXPECT_EQ(sysfile::readWhole(empty, 8), "");
    EXPECT_EQ(sysfile::readWhole(folder.path() + "/missing", 8), std::nullopt);
    EXPECT_EQ(sysfile::readWhole(folder.path(), 8), std::nullopt); // a folder is not a file
    EXPECT_EQ(sysfile::read(overLimit, 8), "12345678");            // plain read cuts

    std::string large = folder.write("large", std::string((1u << 20) + 3, 'x'));
    EXPECT_EQ(sysfile::read(large)->size(), 1u << 20);
    EXPECT_EQ(sysfile::readAll(large)->size(), (1u << 20) + 3);
    EXPECT_EQ(sysfile::readAll(folder.path() + "/missing"), std::nullopt);
}

TEST(SysFile, ListsNamesInNaturalOrderOrInByteOrder)
{
    quorvel::testing::TemporaryFolder folder;
    for (const char* name : {"hwmon10", "hwmon2", "Zeta", "alpha"})
        folder.write(name, "");

    EXPECT_EQ(sysfile::list(folder.path()), (std::vector<std::string>{"Zeta", "alpha", "hwmon2", "hwmon10"}));
    EXPECT_EQ(sysfile::listInByteOrder(folder.path()),
              (std::vector<std::string>{"Zeta", "alpha", "hwmon10", "hwmon2"}));
    EXPECT_TRUE(sysfile::listInByteOrder(folder.path() + "/missing").empty());
}
