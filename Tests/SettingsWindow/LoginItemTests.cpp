/*
 * Checks the login item that is kept as a desktop entry in an autostart folder: how the program
 * path is quoted, how the entry is written, read back and removed, and where the user's folder
 * lies. Apart from the pure path checks, the tests work on real files in a temporary folder.
 * Status is read from the file each time, so a test can edit the entry as a desktop would and see
 * the answer change.
 */
#include "Platform/LoginItem/AutostartLoginItem.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

TEST(AutostartLoginItem, ExecArgumentsAreQuotedByTheDesktopEntryRules)
{
    struct Case {
        std::string path;
        std::optional<std::string> exec;
    };
    // A space or an apostrophe puts the path in quotes. Inside them the escapes apply twice, once
    // for the quoting and once for the string value, so $ gets two backslashes and one backslash
    // becomes four. A percent sign starts a field code and is doubled. A path with a line break
    // has no valid form and gives no value.
    const Case cases[] = {
        {"/opt/Quorvel.app/Contents/MacOS/Quorvel", "/opt/Quorvel.app/Contents/MacOS/Quorvel"},
        {"/home/ann/My Apps/Quorvel", "\"/home/ann/My Apps/Quorvel\""},
        {"/home/ann/it's/Q", "\"/home/ann/it's/Q\""},
        {"/a\"b/Q", "\"/a\\\\\"b/Q\""},
        {"/a$HOME/Q", "\"/a\\\\$HOME/Q\""},
        {"/a\\b/Q", "\"/a\\\\\\\\b/Q\""},
        {"/a%u/Q", "/a%%u/Q"},
        {"/a\nb/Q", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutostartLoginItem::execArgument(c.path), c.exec) << c.path;
}

TEST(AutostartLoginItem, WritesAndRemovesTheEntryAndReadsDesktopSwitches)
{
    testing::TemporaryFolder folder;
    const fs::path autostart = fs::path(folder.path()) / "config" / "autostart";
    AutostartLoginItem item(autostart, "app.vennicot.Quorvel", "/opt/My Apps/Quorvel");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);

    ASSERT_TRUE(item.registerApp());
    EXPECT_EQ(item.file(), autostart / "app.vennicot.Quorvel.desktop");
    const std::string text = testing::readText(item.file().string());
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/My Apps/Quorvel\"\n"), std::string::npos) << text;
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);

    // Hidden=true tells a desktop to treat the entry as deleted, so the file exists but must not
    // count as registered.
    folder.write("config/autostart/app.vennicot.Quorvel.desktop", text + "Hidden=true\n");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    std::string off = text;
    // 30 is the length of "X-GNOME-Autostart-enabled=true". If the entry lacked that line, replace
    // would throw and fail the test.
    off.replace(off.find("X-GNOME-Autostart-enabled=true"), 30, "X-GNOME-Autostart-enabled=false");
    folder.write("config/autostart/app.vennicot.Quorvel.desktop", off);
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);

    ASSERT_TRUE(item.unregisterApp());
    EXPECT_FALSE(fs::exists(item.file()));
    // Removing an entry that is already gone counts as success.
    EXPECT_TRUE(item.unregisterApp());
}

TEST(AutostartLoginItem, APlantedLinkIsNeitherTrustedNorFollowed)
{
    testing::TemporaryFolder folder;
    const std::string victim = folder.write("victim.txt", "keep me");
    const fs::path autostart = fs::path(folder.path()) / "autostart";
    fs::create_directories(autostart);
    // The entry's name is taken by a link to another file, so writing through it would overwrite
    // victim.txt.
    fs::create_symlink(victim, autostart / "app.vennicot.Quorvel.desktop");
    AutostartLoginItem item(autostart, "app.vennicot.Quorvel", "/opt/Quorvel");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    ASSERT_TRUE(item.registerApp());
    EXPECT_EQ(testing::readText(victim), "keep me");
    // Registering must replace the link itself with a regular file, and only then may the status
    // become enabled.
    EXPECT_FALSE(fs::is_symlink(item.file()));
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
}

TEST(AutostartLoginItem, RefusesAnExecutableItCannotWrite)
{
    testing::TemporaryFolder folder;
    // A path that is not absolute is refused, as is the one with a line break below. The missing
    // file at the end shows that neither attempt left a partial entry.
    AutostartLoginItem relative(fs::path(folder.path()), "q", "Quorvel");
    EXPECT_FALSE(relative.registerApp());
    AutostartLoginItem control(fs::path(folder.path()), "q", "/opt/a\nb");
    EXPECT_FALSE(control.registerApp());
    EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "q.desktop"));
}

TEST(AutostartLoginItem, TheUserFolderFollowsXdgConfigHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv calls below may invalidate the pointer that getenv
    // returned. Afterwards saved only tells whether the variable was set at all.
    const std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/somewhere", 1);
    EXPECT_EQ(AutostartLoginItem::userFolder(), fs::path("/tmp/somewhere/autostart"));
    // The XDG rules want absolute paths here, so a relative value has to be ignored and not joined
    // with "autostart".
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_NE(AutostartLoginItem::userFolder(), fs::path("relative/autostart"));
    // An unset variable must become unset again and not empty, so that later tests in this process
    // see the environment they started with.
    if (saved)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace quorvel
