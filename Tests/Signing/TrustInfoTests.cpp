/*
 * Checks the values derived from a signing verdict: whether a path is an unusual place, whether it
 * belongs to the system, the line shown to the user, and the JSON form. The two path rules work on
 * the text of the path, so the files named here needn't exist. The line and the two yes-or-no
 * answers follow from the kind, the signer and the odd-location flag, which the tests set by hand.
 * JSON has to give back an equal value or nullopt.
 */
#include "QuorvelCore/Signing/TrustInfo.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using Kind = TrustInfo::Kind;

TEST(TrustInfo, OddLocationsFromThePathAlone)
{
    const std::string home = "/Users/me";
    // Whole components are compared: "/tmp/tool" is odd, while "/tmp" itself and "/tmpfiles/tool"
    // are not. Downloads counts only directly below the given home, not below Documents or another
    // user's home. A hidden folder directly below home counts, except .cargo; a hidden file there
    // and the "." component don't.
    const std::pair<std::string, bool> cases[] = {
        {"/tmp/tool", true},
        {"/tmp", false},
        {"/tmpfiles/tool", false},
        {"/private/tmp/tool", true},
        {"/var/folders/xy/tool", true},
        {"/var/tmp/tool", true},
        {"/dev/shm/tool", true},
        {"/run/user/1000/tool", true},
        {"/Users/me/Downloads/tool", true},
        {"/Users/me/Documents/Downloads/tool", false},
        {"/Users/me/.cargo/bin/tool", false},
        {"/Users/me/.hidden/bin/tool", true},
        {"/Users/me/project/node_modules/.bin/tool", false},
        {"/Users/me/.hiddenfile", false},
        {"/Users/me/./bin/tool", false},
        {"/Users/other/Downloads/tool", false},
        {"/Users/other/.hidden/tool", false},
    };
    for (const auto& [path, odd] : cases)
        EXPECT_EQ(TrustInfo::isOddLocation(path, home), odd) << path;
}

TEST(TrustInfo, SystemPathsIncludeTheLinuxFolders)
{
    for (const char* path :
         {"/System/Library/x", "/usr/libexec/x", "/usr/bin/bash", "/usr/sbin/cron", "/sbin/init", "/bin/sh",
          "/Library/Apple/x", "/usr/share/x", "/usr/lib/systemd/systemd", "/lib/systemd/systemd-udevd",
          "/usr/lib/x86_64-linux-gnu/x"})
        EXPECT_TRUE(TrustReader::isSystemPath(path)) << path;
    // "/usr/bin" names the folder itself with nothing below it, "/system" differs from "/System"
    // by case, and "/libx" merely begins with the letters of "/lib".
    for (const char* path :
         {"/usr/local/bin/x", "/opt/x", "/usr/bin", "/home/me/bin/x", "/system/x", "/libx/y"})
        EXPECT_FALSE(TrustReader::isSystemPath(path)) << path;
}

TEST(TrustInfo, LinesAndDerivedValues)
{
    struct Case {
        Kind kind;
        std::optional<std::string> signer;
        bool odd;
        std::string line;
        bool isSigned;
        bool needsALook;
    };
    // needsALook takes both an odd place and a kind of adHoc or unsigned_: developerID and unknown
    // stay false even with odd set. A missing signer turns "Made by ..." into "Identified
    // developer" for the notarized and developerID kinds, and appStore drops that part. An adHoc
    // signer is left out of the line.
    const Case cases[] = {
        {Kind::apple, "Apple", false, "Made by Apple · Signed", true, false},
        {Kind::appStore, "Acme", false, "Made by Acme · From the App Store", true, false},
        {Kind::appStore, std::nullopt, false, "From the App Store", true, false},
        {Kind::notarized, "Acme", false, "Made by Acme · Checked by Apple", true, false},
        {Kind::notarized, std::nullopt, false, "Identified developer · Checked by Apple", true, false},
        {Kind::developerID, "Debian", true, "Made by Debian · Signed", true, false},
        {Kind::developerID, std::nullopt, false, "Identified developer · Signed", true, false},
        {Kind::adHoc, std::nullopt, true,
         "Take a look: not signed by a developer, and running from an unusual place", false, true},
        {Kind::adHoc, "Acme", false, "Not signed by a known developer", false, false},
        {Kind::unsigned_, std::nullopt, true, "Take a look: unsigned and running from an unusual place",
         false, true},
        {Kind::unsigned_, std::nullopt, false, "Not signed", false, false},
        {Kind::unknown, std::nullopt, true, "Signature not checked yet", false, false},
    };
    for (const Case& item : cases) {
        TrustInfo info;
        info.kind = item.kind;
        info.signer = item.signer;
        info.oddLocation = item.odd;
        EXPECT_EQ(info.line(), item.line);
        EXPECT_EQ(info.isSigned(), item.isSigned) << item.line;
        EXPECT_EQ(info.needsALook(), item.needsALook) << item.line;
    }
}

TEST(TrustInfo, JsonForm)
{
    // Optional texts without a value are left out of the object rather than written as null.
    EXPECT_EQ(TrustInfo::unknown.toJson().dump(),
              R"({"hardenedRuntime":false,"kind":"unknown","oddLocation":false,"sandboxed":false})");
    TrustInfo full{Kind::notarized, "Acme", "AB12", "com.acme.tool", true, false, true};
    EXPECT_EQ(TrustInfo::fromJson(full.toJson()), full);
    // Reading is strict: the kind is case-sensitive, 0 doesn't pass for false, a missing flag gets
    // no default, and a signer of the wrong type fails the whole object. Each text has to be
    // well-formed JSON, because the result of parse is dereferenced unchecked.
    for (const char* bad :
         {R"({"kind":"Apple","hardenedRuntime":false,"sandboxed":false,"oddLocation":false})",
          R"({"kind":"apple","hardenedRuntime":0,"sandboxed":false,"oddLocation":false})",
          R"({"kind":"apple","sandboxed":false,"oddLocation":false})",
          R"({"kind":"apple","signer":5,"hardenedRuntime":false,"sandboxed":false,"oddLocation":false})"})
        EXPECT_EQ(TrustInfo::fromJson(*json::parse(bad)), std::nullopt) << bad;
}
