/*
 * Checks how an app's description is read from its Info.plist and what remains when that list is
 * absent, malformed or holds odd values. Fixed cases come from fixture bundles, the others are
 * written into temporary folders. The static read takes a bundle path directly, while info goes
 * through a provider object that keeps its first answer for a path. The last test feeds a damaged
 * binary list to the plist helpers and then to the provider.
 */
#include "Platform/Bundles/DiskBundleInfoProvider.hpp"
#include "Platform/Bundles/PlistDictionary.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

using quorvel::testing::TemporaryFolder;

const std::string apps = std::string(QUORVEL_FIXTURES_DIR) + "/Grouping/apps";

// The body is inserted as it is, so it must be valid plist XML. Calling this again with the same
// name overwrites the list, which the caching test relies on. The stream is a temporary that
// closes at the end of its statement, so the file is complete when the path is returned.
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
    // The expected values are the name, bundle identifier, executable name and agent flag, in that
    // order.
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
    // No description at all, unlike the cases above, where a bundle without a usable list still
    // gets its folder's name.
    EXPECT_EQ(DiskBundleInfoProvider::read(apps + "/Nothing.app"), std::nullopt);
}

TEST(DiskBundleInfoProvider, FlagValuesOfTheAgentKeys)
{
    TemporaryFolder folder;
    // Text is compared without trimming, so " yes" with its leading blank does not count. Numbers
    // count when they are not zero, and 0.5 is not cut to 0 first. Either key is enough:
    // LSUIElement may be false while LSBackgroundOnly makes the app an agent. A value of the wrong
    // type counts as false.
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
        // Every case gets a folder of its own (Case0.app, Case1.app and so on), so none reads the
        // list of another.
        std::string bundle = writeBundle(folder.path(), "Case" + std::to_string(index++) + ".app", body);
        auto info = DiskBundleInfoProvider::read(bundle);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->isAgent, agent);
    }
}

TEST(DiskBundleInfoProvider, CleansFormatCharactersAndBlanksButNotLineBreaks)
{
    // Format characters go wherever they stand, including the joiner in the middle of the word.
    // Blanks go only at the ends: U+3000, the tab and U+00A0 are cut off, but the space between
    // the two words stays.
    EXPECT_EQ(DiskBundleInfoProvider::cleanedName("\u200fFo\u200do\u200e "), "Foo");
    EXPECT_EQ(DiskBundleInfoProvider::cleanedName("\u3000\tFoo Bar\u00a0"), "Foo Bar");
    EXPECT_EQ(DiskBundleInfoProvider::cleanedName("\nFoo\n"), "\nFoo\n");
}

TEST(DiskBundleInfoProvider, RemembersEveryAnswerIncludingMisses)
{
    TemporaryFolder folder;
    DiskBundleInfoProvider provider;
    std::string later = folder.path() + "/Later.app";
    // Nothing exists at this path yet, and it is this empty answer that the provider stores.
    EXPECT_EQ(provider.info(later), std::nullopt);
    writeBundle(folder.path(), "Later.app",
                "<key>CFBundleIdentifier</key><string>com.example.later</string>");
    EXPECT_EQ(provider.info(later), std::nullopt); // the miss stays a miss

    std::string known =
        writeBundle(folder.path(), "Known.app", "<key>CFBundleDisplayName</key><string>Old</string>");
    EXPECT_EQ(provider.info(known)->name, "Old");
    writeBundle(folder.path(), "Known.app", "<key>CFBundleDisplayName</key><string>New</string>");
    // The list on disk now says New, but the provider answers from memory.
    EXPECT_EQ(provider.info(known)->name, "Old");
}

// A binary property list can carry a NUL inside a UTF-16 text; libplist's copying getter aborted the process
// on it.
TEST(PlistDictionary, ATextWithANulIsRefusedNotFatal)
{
    // The containers take ownership of the items put into them, so the single plist_free below
    // releases the whole tree.
    plist_t dictionary = plist_new_dict();
    // The accented letter forces libplist to store the text as UTF-16; plain ASCII would be stored
    // as single bytes. The X marks the code unit that is zeroed further down.
    plist_dict_set_item(dictionary, "CFBundleName", plist_new_string("Evil\u00e9XName"));
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("run"));
    plist_array_append_item(list, plist_new_string("arg\u00e9Xument"));
    plist_dict_set_item(dictionary, "ProgramArguments", list);
    plist_dict_set_item(dictionary, "Label", plist_new_string("fine"));
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(dictionary, &binary, &length);
    plist_free(dictionary);
    // Copied by length because a binary list contains zero bytes. The buffer belongs to the
    // caller, hence the free.
    std::string bytes(binary, length);
    free(binary);
    // Big-endian UTF-16 "X" (00 58) becomes the code unit 0000.
    for (std::size_t i = 1; i < bytes.size(); ++i)
        if (bytes[i] == 'X' && bytes[i - 1] == '\0')
            bytes[i] = '\0';

    PlistPointer parsed = plistDictionary(bytes);
    ASSERT_TRUE(parsed);
    // Zeroing a code unit changes no length or offset, so the list still parses as a whole. Only
    // the texts with a NUL inside are refused, and their neighbours stay readable.
    EXPECT_EQ(plistText(parsed.get(), "CFBundleName"), std::nullopt);
    EXPECT_EQ(plistText(parsed.get(), "Label"), "fine");
    // Borrowed from parsed: it must not be freed here or used after parsed is gone.
    plist_t arguments = plist_dict_get_item(parsed.get(), "ProgramArguments");
    EXPECT_EQ(plistString(plist_array_get_item(arguments, 0)), "run");
    EXPECT_EQ(plistString(plist_array_get_item(arguments, 1)), std::nullopt);
    EXPECT_EQ(plistString(arguments), std::nullopt);

    // The same list as an app's Info.plist reads with the fallback name instead of ending the process.
    TemporaryFolder folder;
    folder.write("Evil.app/Contents/Info.plist", bytes);
    DiskBundleInfoProvider provider;
    auto info = provider.info(folder.path("Evil.app"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "Evil");
}
