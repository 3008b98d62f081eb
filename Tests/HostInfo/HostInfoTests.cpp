/*
 * Checks how HostInfo derives the system's name, serial number and computer name. The parser is
 * fed os-release text directly, the file lookups run against a temporary folder standing in for
 * the root, and the last test asks the real machine, where only loose properties can be asserted.
 */
#include "Platform/HostInfo/HostInfo.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(HostInfo, OsReleaseNamesTheSystem)
{
    struct Case {
        const char* why;
        std::string text;
        std::optional<std::string> name;
    };
    const std::vector<Case> cases = {
        {"the pretty name", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"name and version", "NAME=Fedora\nVERSION_ID=40\n", "Fedora 40"},
        {"escapes and single quotes", "PRETTY_NAME='My \\\"Own\\\" Linux'\n", "My \"Own\" Linux"},
        {"comments and blank lines", "# PRETTY_NAME=x\n\nNAME=Arch Linux\n", "Arch Linux"},
        {"control characters are dropped", "PRETTY_NAME=\"A\x1b[31mB\"\n", "A[31mB"},
        {"nothing", "ID=debian\n", std::nullopt},
        {"empty pretty name", "PRETTY_NAME=\"\"\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(HostInfo::parseOsRelease(c.text), c.name);
    }
    // A long value is cut to a whole character.
    std::string longName = "PRETTY_NAME=" + std::string(119, 'a') + "\u00E9\u00E9\n";
    // The value is 119 one-byte letters and two characters of two bytes each, 123 bytes in UTF-8.
    // A cut inside the first of those must drop it whole, leaving the 119 letters.
    auto cut = HostInfo::parseOsRelease(longName);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, std::string(119, 'a'));
}

TEST(HostInfo, FilesUnderARoot)
{
    testing::TemporaryFolder root;
    // The steps build on each other: with no file the answer is "Linux", then usr/lib is used,
    // then etc wins although usr/lib is still there.
    EXPECT_EQ(HostInfo::systemVersion(root.path()), "Linux");
    EXPECT_EQ(HostInfo::serialNumber(root.path()), std::nullopt);
    root.write("usr/lib/os-release", "PRETTY_NAME=\"Example OS 1\"\n");
    EXPECT_EQ(HostInfo::systemVersion(root.path()), "Example OS 1");
    root.write("etc/os-release", "PRETTY_NAME=\"Example OS 2\"\n");
    EXPECT_EQ(HostInfo::systemVersion(root.path()), "Example OS 2");
    root.write("sys/class/dmi/id/product_serial", "C02XK1ABCDEF\n");
    EXPECT_EQ(HostInfo::serialNumber(root.path()), "C02XK1ABCDEF");
    // A vendor's filler text counts as no serial number.
    root.write("sys/class/dmi/id/product_serial", "To Be Filled By O.E.M.\n");
    EXPECT_EQ(HostInfo::serialNumber(root.path()), std::nullopt);
}

TEST(HostInfoOnThisMachine, TheComputerHasAName)
{
    auto name = HostInfo::computerName();
    ASSERT_TRUE(name);
    EXPECT_LE(name->size(), HostInfo::maxLength);
    EXPECT_FALSE(HostInfo::systemVersion().empty());
}

} // namespace
} // namespace quorvel
