#include "Platform/Bundles/DiskBundleInfoProvider.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

using quorvel::testing::TemporaryFolder;

const std::string apps = std::string(QUORVEL_FIXTURES_DIR) + "/Grouping/apps";

std::string writeBundle(const std::string& folder, const std::string& name, const std::string& dictionaryBody)
{
    std::string bundle = folder + "/" + name;
    fs::create_directories(bundle + "/Contents");
    std::ofstream(bundle + "/Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << dictionaryBody
        << "</dict></plist>\n";
    return bundle;
}

} // namespace

TEST(DiskBundleInfoProvider, ReadsXmlAndBinaryInfoLists)
{
    EXPECT_EQ(DiskBundleInfoProvider::read(apps + "/Foo.app"),
              (BundleInfo{"Foo", "com.example.foo", "Foo", true})); // mark and blank trimmed, "YES" is a flag
    EXPECT_EQ(DiskBundleInfoProvider::read(apps + "/Binary.app"),
              (BundleInfo{"Binary Tool", "com.example.binary", "BinaryTool", true}));
}

TEST(DiskBundleInfoProvider, FallsBackToTheFolderName)
{
    // Empty display name and values of the wrong type.
    EXPECT_EQ(DiskBundleInfoProvider::read(apps + "/Empty Name.app"),
              (BundleInfo{"Empty Name", {}, {}, false}));
    // No Info.plist, a plist whose top level is an array, and a plist that does not parse.
    for (const char* name : {"Folder", "Listed", "Broken"})
        EXPECT_EQ(DiskBundleInfoProvider::read(apps + "/" + name + ".app"),
                  (BundleInfo{name, {}, {}, false}));
    EXPECT_EQ(DiskBundleInfoProvider::read(apps + "/Nothing.app"), std::nullopt);
}

TEST(DiskBundleInfoProvider, FlagValuesOfTheAgentKeys)
{
    TemporaryFolder folder;
    const std::pair<std::string, bool> cases[] = {
        {"<key>LSUIElement</key><string>YES</string>", true},
        {"<key>LSUIElement</key><string>True</string>", true},
        {"<key>LSUIElement</key><string>1</string>", true},
        {"<key>LSUIElement</key><string>0</string>", false},
        {"<key>LSUIElement</key><string> yes</string>", false},
        {"<key>LSUIElement</key><true/>", true},
        {"<key>LSUIElement</key><integer>1</integer>", true},
        {"<key>LSUIElement</key><integer>0</integer>", false},
        {"<key>LSUIElement</key><real>0.5</real>", true},
        {"<key>LSUIElement</key><array/>", false},
        {"<key>LSUIElement</key><false/><key>LSBackgroundOnly</key><true/>", true},
        {"", false},
    };
    int index = 0;
    for (const auto& [body, agent] : cases) {
        SCOPED_TRACE(body);
        std::string bundle = writeBundle(folder.path(), "Case" + std::to_string(index++) + ".app", body);
        auto info = DiskBundleInfoProvider::read(bundle);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->isAgent, agent);
    }
}

TEST(DiskBundleInfoProvider, CleansFormatCharactersAndBlanksButNotLineBreaks)
{
    EXPECT_EQ(DiskBundleInfoProvider::cleanedName("\u200fFo\u200do\u200e "), "Foo");
    EXPECT_EQ(DiskBundleInfoProvider::cleanedName("\u3000\tFoo Bar\u00a0"), "Foo Bar");
    EXPECT_EQ(DiskBundleInfoProvider::cleanedName("\nFoo\n"), "\nFoo\n");
}

TEST(DiskBundleInfoProvider, RemembersEveryAnswerIncludingMisses)
{
    TemporaryFolder folder;
    DiskBundleInfoProvider provider;
    std::string later = folder.path() + "/Later.app";
    EXPECT_EQ(provider.info(later), std::nullopt);
    writeBundle(folder.path(), "Later.app",
                "<key>CFBundleIdentifier</key><string>com.example.later</string>");
    EXPECT_EQ(provider.info(later), std::nullopt); // the miss stays a miss

    std::string known =
        writeBundle(folder.path(), "Known.app", "<key>CFBundleDisplayName</key><string>Old</string>");
    EXPECT_EQ(provider.info(known)->name, "Old");
    writeBundle(folder.path(), "Known.app", "<key>CFBundleDisplayName</key><string>New</string>");
    EXPECT_EQ(provider.info(known)->name, "Old");
}
