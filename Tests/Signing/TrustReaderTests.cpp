/*
 * Checks how signing facts become a verdict, how TrustReader remembers verdicts, and how package
 * records stand in for signatures on Linux. A SigningFactsSource supplies the facts for a path,
 * and classify turns them into a TrustInfo. The reader keeps that result until the file at the
 * path changes. The package tests use a small dpkg tree from the fixtures, except the last, which
 * reads the machine's own packages.
 */
#include "Platform/Trust/FixtureSigningFacts.hpp"
#include "Platform/Trust/PackageSigningFacts.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace quorvel;
using Kind = TrustInfo::Kind;
namespace fs = std::filesystem;

namespace {

// Two literals that form one requirement, passed as a single entry of satisfiedRequirements. The
// space that ends the first keeps "certificate" and "leaf" apart.
const std::string developerID =
    "anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] exists and certificate "
    "leaf[field.1.2.840.113635.100.6.1.13] exists";

// Facts of a tool with an identifier, a team and a named certificate. Callers choose the
// requirements it meets and then change or remove single fields.
SigningFacts signedFacts(std::vector<std::string> satisfies, std::optional<std::string> team = "AB12CD34EF")
{
    SigningFacts facts;
    facts.identifier = "com.acme.tool";
    facts.uniqueHash = "abc";
    facts.teamID = std::move(team);
    facts.leafSubject = "Developer ID Application: Acme Ltd (AB12CD34EF)";
    facts.satisfiedRequirements = std::move(satisfies);
    return facts;
}

// Facts from a fixture, counting how often the disk would be asked.
class CountingFacts final : public SigningFactsSource {
public:
    explicit CountingFacts(FixtureSigningFacts facts) : fixture(std::move(facts)) {}
    std::optional<SigningFacts> facts(const std::string& path) const override
    {
        ++reads;
        return fixture.facts(path);
    }
    // Open to the test, which swaps the facts while the reader keeps using the same source.
    FixtureSigningFacts fixture;
    // Mutable because facts() is const, and atomic so the count stays right if calls come from
    // several threads.
    mutable std::atomic<int> reads{0};
};

} // namespace

TEST(TrustReader, ClassifiesSigningFacts)
{
    struct Case {
        const char* what;
        std::optional<SigningFacts> facts;
        Kind kind;
        std::optional<std::string> signer;
    };
    SigningFacts adHoc = signedFacts({});
    // The team and the certificate name are still set, so the adHoc verdict without a signer shows
    // that the flags win over both.
    adHoc.flags = 0x2 | 0x10000;
    SigningFacts noIdentifier = signedFacts({});
    noIdentifier.identifier.reset();
    SigningFacts bareSummary = signedFacts({});
    bareSummary.leafSubject = "Acme Build Key";
    // No facts at all means unknown, while facts without an identifier mean unsigned_. With no
    // requirement met, the team decides between developerID and adHoc. The signer is the part of
    // the subject between the colon and the bracketed team, so "Developer ID Application: Acme Ltd
    // (AB12CD34EF)" gives "Acme Ltd"; a subject of another shape is used whole.
    const Case cases[] = {
        {"no signing information", std::nullopt, Kind::unknown, std::nullopt},
        {"no identifier", noIdentifier, Kind::unsigned_, std::nullopt},
        {"ad hoc flag", adHoc, Kind::adHoc, std::nullopt},
        {"Apple anchor", signedFacts({"anchor apple"}), Kind::apple, "Apple"},
        {"App Store",
         signedFacts({"anchor apple generic and certificate leaf[field.1.2.840.113635.100.6.1.9] exists"}),
         Kind::appStore, "Acme Ltd"},
        {"Developer ID, notarized", signedFacts({developerID, "notarized"}), Kind::notarized, "Acme Ltd"},
        {"Developer ID", signedFacts({developerID}), Kind::developerID, "Acme Ltd"},
        {"other certificate with a team", signedFacts({}), Kind::developerID, "Acme Ltd"},
        {"other certificate without a team", signedFacts({}, std::nullopt), Kind::adHoc, "Acme Ltd"},
        {"summary used whole", bareSummary, Kind::developerID, "Acme Build Key"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        TrustInfo info = TrustReader::classify("/opt/tool", item.facts);
        EXPECT_EQ(info.kind, item.kind);
        EXPECT_EQ(info.signer, item.signer);
    }
    TrustInfo adHocInfo = TrustReader::classify("/tmp/tool", adHoc);
    EXPECT_TRUE(adHocInfo.hardenedRuntime);
    EXPECT_TRUE(adHocInfo.needsALook());
    EXPECT_EQ(adHocInfo.identifier, "com.acme.tool");
    // The odd-location flag comes from the path, so it is set even when there are no facts.
    EXPECT_TRUE(TrustReader::classify("/tmp/missing", std::nullopt).oddLocation);
    EXPECT_EQ(TrustReader::signerName("Apple Development: a@b.c (XYZ)"), "a@b.c");
}

TEST(TrustReader, ReadsAgainWhenTheFileChanges)
{
    std::string folder = (fs::temp_directory_path() / "quorvel-trust-XXXXXX").string();
    // mkdtemp writes the final name over the six X characters, so it needs the string's own
    // writable buffer; afterwards folder holds the real path.
    ASSERT_TRUE(mkdtemp(folder.data()));
    std::string tool = folder + "/tool";
    std::ofstream(tool) << "signed build";
    // The test keeps its own pointer to the source, to read the count and to replace the facts
    // later.
    auto source = std::make_shared<CountingFacts>(FixtureSigningFacts({{tool, signedFacts({developerID})}}));
    TrustReader reader(source);

    // cached only looks up what is remembered: it finds nothing before the first trust call and
    // adds nothing to the count. The second trust call is answered from memory, which leaves the
    // count at 1.
    EXPECT_EQ(reader.cached(tool), std::nullopt);
    EXPECT_EQ(reader.trust(tool).kind, Kind::developerID);
    EXPECT_EQ(reader.trust(tool).kind, Kind::developerID);
    EXPECT_EQ(source->reads, 1);
    EXPECT_EQ(reader.cached(tool)->kind, Kind::developerID);

    // Swapped for another file at the same path: the remembered verdict no longer applies.
    source->fixture = FixtureSigningFacts({});
    fs::remove(tool);
    // The new file is 23 bytes long and the old one 12, so the two differ even if the inode number
    // is reused within one clock tick.
    std::ofstream(tool) << "an unsigned replacement";
    EXPECT_EQ(reader.cached(tool), std::nullopt);
    EXPECT_EQ(reader.trust(tool).kind, Kind::unsigned_);
    EXPECT_EQ(source->reads, 2);

    std::string missing = folder + "/missing";
    // A verdict of unknown is remembered as well: two calls raise the count only from 2 to 3. The
    // cache then holds two entries, the missing path and the tool, whose new verdict took the
    // place of the old one.
    EXPECT_EQ(reader.trust(missing).kind, Kind::unknown);
    EXPECT_EQ(reader.trust(missing).kind, Kind::unknown);
    EXPECT_EQ(source->reads, 3);
    EXPECT_EQ(reader.cachedCount(), 2u);
    fs::remove_all(folder);
}

TEST(PackageSigningFacts, PackageOwnershipIsTheDistributorsSignature)
{
    PackageSigningFacts packages(std::string(QUORVEL_FIXTURES_DIR) + "/Signing/dpkg-root");
    EXPECT_EQ(packages.owner("/usr/bin/ls"), "coreutils");
    EXPECT_EQ(packages.owner("/usr/bin/bash"), "bash"); // listed as /bin/bash
    EXPECT_EQ(packages.owner("/usr/share/doc/coreutils/README"),
              std::nullopt); // documentation is not indexed

    // The package name becomes the identifier and the distributor the signer. Without an owner the
    // place matters: the path in /usr/local is unsigned_, while the two in system folders are
    // unknown.
    TrustInfo ls = TrustReader::read("/usr/bin/ls", packages);
    EXPECT_EQ(ls.kind, Kind::developerID);
    EXPECT_EQ(ls.signer, "Devuan");
    EXPECT_EQ(ls.identifier, "coreutils");
    EXPECT_EQ(ls.line(), "Made by Devuan · Signed");
    EXPECT_EQ(TrustReader::read("/usr/local/bin/mine", packages).kind, Kind::unsigned_);
    EXPECT_EQ(TrustReader::read("/usr/share/doc/coreutils/README", packages).kind, Kind::unknown);
    EXPECT_EQ(TrustReader::read("/usr/bin/none", packages).kind, Kind::unknown);
}

TEST(PackageSigningFacts, OwnershipIsTheExactListedPathEvenWhenTwoPathsShareAHash)
{
    PackageSigningFacts packages(std::string(QUORVEL_FIXTURES_DIR) + "/Signing/dpkg-root");
    // The two tool names have the same 32-bit FNV-1a hash; only the first is listed (by "tools").
    EXPECT_EQ(packages.owner("/usr/bin/tool421388"), "tools");
    // A lookup that compared hashes alone would answer "tools" here.
    EXPECT_EQ(packages.owner("/usr/bin/tool1736896"), std::nullopt);
    // "tools" lists /usr/bin/ls too; the first list in name order keeps it.
    EXPECT_EQ(packages.owner("/usr/bin/ls"), "coreutils");
}

TEST(PackageSigningFacts, TheRunningCodeIsCheckedAgainstItsPackagesChecksums)
{
    const std::string root = std::string(QUORVEL_FIXTURES_DIR) + "/Signing/dpkg-root";
    PackageSigningFacts packages(root);
    EXPECT_EQ(packages.packagedChecksum("/usr/bin/ls"), "d1531b1622de54fe3a0187c3344600e9");
    EXPECT_EQ(packages.packagedChecksum("/usr/bin/bash"), "0123456789abcdef0123456789abcdef"); // listed as bin/bash
    struct Case {
        const char* path;
        // Empty when there is nothing to compare, which is kept apart from false, a real mismatch.
        std::optional<bool> matches;
    };
    const Case cases[] = {
        {"/usr/bin/ls", true},          // the file its package installed
        {"/usr/bin/bash", false},       // a file that differs from what its package recorded
        {"/usr/local/bin/mine", std::nullopt}, // no package: nothing to check against
        {"/usr/bin/tool421388", std::nullopt}, // a package that recorded no checksums
    };
    // The first argument is the path the package lists, the second the file whose content is read,
    // here the one inside the fixture tree.
    for (const Case& c : cases)
        EXPECT_EQ(packages.matchesPackage(c.path, root + c.path), c.matches) << c.path;
    // The checksum is on record but the file to compare doesn't exist, so the answer is nullopt
    // and not false.
    EXPECT_EQ(packages.matchesPackage("/usr/bin/ls", root + "/usr/bin/missing"), std::nullopt);
}

TEST(PackageSigningFacts, ReadsThisMachinesPackages)
{
    // This test depends on the real dpkg records, so it is skipped where they don't exist.
    if (!fs::exists("/var/lib/dpkg/info"))
        GTEST_SKIP() << "not a Debian system";
    TrustInfo shell = TrustReader::read("/usr/bin/bash");
    EXPECT_EQ(shell.kind, Kind::developerID);
    EXPECT_EQ(shell.identifier, "bash");
    // This machine's own shell still matches what its package installed.
    EXPECT_EQ(TrustReader::matchesPackage("/usr/bin/bash", "/usr/bin/bash"), true);
}
