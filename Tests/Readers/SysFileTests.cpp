/*
 * Checks the limits of the low-level file helpers against real files in a temporary folder. The
 * tests cover three concerns: how much of a file is returned, which kinds of file are opened at
 * all, and in what order a folder is listed. Failed reads are expected as `nullopt`, so callers
 * can tell them from empty content.
 */
#include "Platform/SysFiles/SysFile.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;

TEST(SysFile, ReadCutsAtItsLimitReadWholeRefusesALongerFileReadAllTakesAnyLength)
{
    quorvel::testing::TemporaryFolder folder;
    std::string atLimit = folder.write("eight", "12345678");
    std::string overLimit = folder.write("nine", "123456789");
    std::string empty = folder.write("empty", "");

    EXPECT_EQ(sysfile::readWhole(atLimit, 8), "12345678");
    EXPECT_EQ(sysfile::readWhole(overLimit, 8), std::nullopt);
    // An empty file is a successful read of nothing, unlike the missing file below.
    EXPECT_EQ(sysfile::readWhole(empty, 8), "");
    EXPECT_EQ(sysfile::readWhole(folder.path() + "/missing", 8), std::nullopt);
    EXPECT_EQ(sysfile::readWhole(folder.path(), 8), std::nullopt); // a folder is not a file
    EXPECT_EQ(sysfile::read(overLimit, 8), "12345678");            // plain read cuts

    // Three bytes over 1 MiB, the default limit of `read`, so a cut and a full read differ in
    // size.
    std::string large = folder.write("large", std::string((1u << 20) + 3, 'x'));
    EXPECT_EQ(sysfile::read(large)->size(), 1u << 20);
    EXPECT_EQ(sysfile::readAll(large)->size(), (1u << 20) + 3);
    EXPECT_EQ(sysfile::readAll(folder.path() + "/missing"), std::nullopt);
}

// A FIFO or a device in place of a /proc or /sys file hung the reader or never ended; a damaged CPU list
// ("0-2147483647") allocated gigabytes.
TEST(SysFile, OnlyRegularFilesAreReadAndCPUListsAreBounded)
{
    quorvel::testing::TemporaryFolder folder;
    ASSERT_EQ(mkfifo(folder.path("fifo").c_str(), 0600), 0);
    folder.link("zero", "/dev/zero");
    folder.link("linked", folder.write("real", "42\n"));
    for (const char* name : {"fifo", "zero"}) {
        EXPECT_EQ(sysfile::read(folder.path(name)), std::nullopt) << name;
        EXPECT_EQ(sysfile::readAll(folder.path(name)), std::nullopt) << name;
        EXPECT_EQ(sysfile::readInteger(folder.path(name)), std::nullopt) << name;
    }
    EXPECT_EQ(sysfile::readInteger(folder.path("linked")), 42) << "links to regular files are followed";
    // The same link that `readInteger` followed is refused here, though its target is a regular
    // file.
    EXPECT_EQ(sysfile::readNoFollow(folder.path("linked"), 64), std::nullopt);
    EXPECT_EQ(sysfile::readNoFollow(folder.path("real"), 64), "42\n");

    // readAll is bounded too: a sparse file over the limit costs nothing to make.
    std::string huge = folder.write("huge", "");
    // One byte past the limit is enough for a refusal; `readAll` does not fall back to a cut
    // result.
    ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(sysfile::readAllLimit + 1)), 0);
    EXPECT_EQ(sysfile::readAll(huge), std::nullopt);

    EXPECT_EQ(sysfile::parseCPUList("0-2147483647"), std::nullopt);
    EXPECT_EQ(sysfile::parseCPUList("0-3,8191"), (std::vector<int>{0, 1, 2, 3, 8191}));
    // The second argument is the first CPU number refused, so with 8 the list may reach 7, which
    // makes eight entries.
    EXPECT_EQ(sysfile::parseCPUList("0-8", 8), std::nullopt);
    EXPECT_EQ(sysfile::parseCPUList("0-7", 8)->size(), 8u);
}

TEST(SysFile, ListsNamesInNaturalOrderOrInByteOrder)
{
    quorvel::testing::TemporaryFolder folder;
    for (const char* name : {"hwmon10", "hwmon2", "Zeta", "alpha"})
        folder.write(name, "");

    // Natural order compares digit runs as numbers, so 2 comes before 10. Byte order compares the
    // characters `1` and `2` and turns them round. Capitals come first in both.
    EXPECT_EQ(sysfile::list(folder.path()), (std::vector<std::string>{"Zeta", "alpha", "hwmon2", "hwmon10"}));
    EXPECT_EQ(sysfile::listInByteOrder(folder.path()),
              (std::vector<std::string>{"Zeta", "alpha", "hwmon10", "hwmon2"}));
    EXPECT_TRUE(sysfile::listInByteOrder(folder.path() + "/missing").empty());
}
