/*
 * Runs PowerLogImporter over SQLite databases built from SQL scripts and checks what comes back:
 * the table and columns it settled on, the rows it kept or mended, the kind of failure, and the
 * app and label given to a row. The fixture wires the importer to a small process guide, feature
 * flags and an app resolver, all living in a temporary folder. Tests about reading go through
 * fixture() and read(), tests about naming build bare rows by hand, and the Neural Engine test
 * covers the whole way from database to per-app shares.
 */
#include "HistoryTestSupport.hpp"

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/History/PowerLogImporter.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Base of the times expected from the canonical log. It is also passed as `since` there, so a row
// that starts before it must not come back.
constexpr double T0 = 1699920000;

GuideEntry guideEntry(std::string name, std::string displayName, std::string belongsTo,
                      GuideEntry::Maker maker = GuideEntry::Maker::apple)
{
    GuideEntry entry;
    entry.id = name;
    // The one name is both the id and the sole match name, so it is copied in both places, while
    // the other strings are moved.
    entry.match.names = {name};
    entry.displayName = std::move(displayName);
    entry.belongsTo = std::move(belongsTo);
    entry.maker = maker;
    return entry;
}

// A guide, feature switches over a private settings file, and an app resolver that knows one app.
class PowerLogTest : public ::testing::Test {
protected:
    // Both log callbacks capture `this` and append to logged_, so the fixture must stay at one
    // address for as long as flags_ and importer_ live.
    PowerLogTest()
        : settings_(folder_.path / "settings.json"),
          flags_(settings_, [this](const std::string& line) { logged_.push_back(line); }),
          importer_(
              std::make_shared<ProcessGuide>(std::vector{
                  guideEntry("photoanalysisd", "Photo analysis", "Photos"),
                  guideEntry("mds_stores", "Spotlight store", "macOS"),
                  guideEntry("appagent", "{app} agent", "{app}"),
                  guideEntry("helperd", "Helper", "Helper Co", GuideEntry::Maker::thirdParty),
              }),
              flags_,
              [](const std::string& bundleID)
                  -> std::optional<std::pair<std::string, std::optional<std::string>>> {
                  // Any other bundle identifier gets no answer, which makes the importer derive a
                  // name by itself: "org.example.photo-booth" is expected as "Photo booth".
                  if (bundleID == "com.example.mail")
                      return std::pair{std::string("Mail"), std::optional<std::string>("/apps/mail.desktop")};
                  return std::nullopt;
              },
              [this](const std::string& line) { logged_.push_back(line); })
    {
    }

    std::string fixture(const std::string& name)
    {
        auto path = folder_.path / (name + ".sqlite");
        // The script is loaded on the first request only. NeuralEngineUsePerApp asks for
        // "canonical" three times and reads the same file each time.
        if (!std::filesystem::exists(path))
            loadFixture("PowerLog/" + name + ".sql", path);
        return path.string();
    }

    // Members are built in this order and destroyed in reverse. settings_ needs the folder's path,
    // flags_ needs settings_, importer_ needs flags_, and logged_ has to exist before the two
    // objects whose callbacks write to it.
    TempFolder folder_;
    SettingsStore settings_;
    std::vector<std::string> logged_;
    FeatureFlags flags_;
    PowerLogImporter importer_;
};

// Sets just the fields that naming depends on and leaves the energy fields at their defaults. The
// CPU time comes before the names here, unlike in the braced PowerLogRow further down, where it
// follows them.
PowerLogRow row(double start, double end, double cpu, std::optional<std::string> bundle,
                std::optional<std::string> launchd = std::nullopt)
{
    PowerLogRow r;
    r.start = start;
    r.end = end;
    r.cpuSeconds = cpu;
    r.bundleID = std::move(bundle);
    r.launchdName = std::move(launchd);
    return r;
}

} // namespace

TEST_F(PowerLogTest, ReadsThePreferredTableAndMendsOddRows)
{
    auto read = importer_.read(fixture("canonical"), T0);
    // The result is a variant of rows or failure. Asserting the alternative first ends the test
    // with a plain message, where std::get would throw on a failure.
    ASSERT_TRUE(std::holds_alternative<PowerLogImporter::ReadResult>(read));
    const auto& result = std::get<PowerLogImporter::ReadResult>(read);
    // The whole mapping is compared, so a role that is missing, extra or tied to another column
    // fails the test.
    EXPECT_EQ(result.mapping,
              (PowerLogImporter::ColumnMapping{{"table", "PLCoalitionAgent_EventInterval_CoalitionInterval"},
                                               {"time", "timestamp"},
                                               {"cpu", "cpu_time"},
                                               {"bundle", "BundleId"},
                                               {"launchd", "LaunchdName"},
                                               {"end", "timestampEnd"},
                                               {"energy", "energy"},
                                               {"gpu", "gpu_energy_nj"},
                                               {"ane", "ane_energy_nj"}}));
    // Before `since`, without a start, and without any name: left out. In start order.
    ASSERT_EQ(result.rows.size(), 3u);
    const PowerLogRow& mds = result.rows[0];
    EXPECT_EQ(mds.launchdName, "com.apple.mds");
    EXPECT_FALSE(mds.bundleID);
    // An unusable end is replaced by one 96 after the start, which gives the row a positive
    // length.
    EXPECT_EQ(mds.end, T0 + 96);  // an end not after the start
    EXPECT_EQ(mds.cpuSeconds, 0); // negative CPU
    EXPECT_FALSE(mds.energyNJ);   // text in a number column
    const PowerLogRow& writer = result.rows[1];
    // The braces fill the fields by position: start, end, bundle, launchd name, CPU seconds, then
    // the energy and remaining counters. Comparing the full row also catches two columns being
    // swapped.
    EXPECT_EQ(writer, (PowerLogRow{T0 + 100, T0 + 160, "com.example.writer", std::nullopt, 2.5, 4e8, 1e6, 3e9,
                                   100, 200, 7}));
    EXPECT_FALSE(result.rows[2].bundleID); // an empty bundle identifier counts as absent
}

TEST_F(PowerLogTest, ReadsOlderColumnNamesFromATableWhoseNameNeedsQuoting)
{
    auto read = importer_.read(fixture("alternative"), 0);
    ASSERT_TRUE(std::holds_alternative<PowerLogImporter::ReadResult>(read));
    const auto& result = std::get<PowerLogImporter::ReadResult>(read);
    // The table name holds a double quote. SQL needs it doubled inside a quoted identifier, but
    // the mapping must report the plain name. Roles with no matching column, such as "end" and
    // "energy", are left out of the mapping.
    EXPECT_EQ(result.mapping, (PowerLogImporter::ColumnMapping{{"table", "Odd\"Agent_CoalitionInterval"},
                                                               {"time", "timestampStart"},
                                                               {"cpu", "cputime"},
                                                               {"launchd", "launchd_name"}}));
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0].launchdName, "com.apple.mds");
    // No end column was mapped, so the end is derived from the start: T0 + 60 becomes T0 + 156,
    // with the same 96 as for the bad end in the canonical log.
    EXPECT_EQ(result.rows[1].end, T0 + 60 + 96);
    EXPECT_EQ(result.rows[1].cpuSeconds, 2);
}

TEST_F(PowerLogTest, FailuresOfTheReader)
{
    auto empty = folder_.path / "empty.sqlite";
    loadFixture("PowerLog/columns-missing.sql", folder_.path / "columns.sqlite");
    {
        // The scope ends the connection's life before the importer opens the same file. The
        // unrelated table makes it a real database, so the expected failure is a missing table and
        // not an unreadable file.
        db::DatabaseError error;
        auto c = db::DatabaseConnection::open(empty.string(), {}, error);
        c->executeScript("CREATE TABLE unrelated (x)");
    }
    const std::pair<std::string, PowerLogFailure::Kind> cases[] = {
        {(folder_.path / "missing.sqlite").string(), PowerLogFailure::Kind::unreadable},
        {folder_.path.string(), PowerLogFailure::Kind::unreadable}, // a folder, not a file
        {empty.string(), PowerLogFailure::Kind::tableMissing},
        {(folder_.path / "columns.sqlite").string(), PowerLogFailure::Kind::columnsMissing},
    };
    for (const auto& [path, kind] : cases) {
        auto read = importer_.read(path, 0);
        ASSERT_TRUE(std::holds_alternative<PowerLogFailure>(read)) << path;
        EXPECT_EQ(std::get<PowerLogFailure>(read).kind, kind) << path;
    }
}

TEST_F(PowerLogTest, NamesTheAppOfARow)
{
    struct Case {
        std::optional<std::string> bundle, launchd;
        AppRecord expected;
    };
    // A launchd name is matched to the guide by its last part: "com.apple.photoanalysisd" finds
    // "photoanalysisd" and so belongs to Photos. Owners "macOS" and "{app}" both end up as plain
    // macOS, as does an unmatched com.apple name. "helperd" is in the guide too, but as a
    // third-party entry, so it stays an "exe:" record under its full launchd name.
    const Case cases[] = {
        {"com.example.mail", std::nullopt, {"com.example.mail", "Mail", "app", "/apps/mail.desktop"}},
        {"org.example.photo-booth",
         std::nullopt,
         {"org.example.photo-booth", "Photo booth", "app", std::nullopt}},
        {std::nullopt,
         "com.apple.CoreSimulator.SimDevice.1234",
         {"macos.Simulator", "Simulator", "macos", std::nullopt}},
        {std::nullopt, "com.apple.photoanalysisd", {"macos.Photos", "Photos", "macos", std::nullopt}},
        {std::nullopt, "com.apple.mds_stores", {"macos", "macOS", "macos", std::nullopt}},
        {std::nullopt, "com.example.appagent", {"macos", "macOS", "macos", std::nullopt}},
        {std::nullopt, "com.apple.unknownd", {"macos", "macOS", "macos", std::nullopt}},
        {std::nullopt,
         "org.example.helperd",
         {"exe:org.example.helperd", "helperd", "unknown", std::nullopt}},
        {std::nullopt, "plaind", {"exe:plaind", "plaind", "unknown", std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(importer_.identity(row(0, 1, 0, c.bundle, c.launchd)), c.expected)
            << c.launchd.value_or(*c.bundle);

    // The label is finer than the app. Both macOS rows share one identity, yet the first is
    // labelled with the guide's display name and the second, which the guide doesn't know, with
    // the last part of its launchd name.
    auto mds = row(0, 1, 0, std::nullopt, "com.apple.mds_stores");
    EXPECT_EQ(importer_.label(mds, importer_.identity(mds)), "Spotlight store");
    auto unknown = row(0, 1, 0, std::nullopt, "com.apple.unknownd");
    EXPECT_EQ(importer_.label(unknown, importer_.identity(unknown)), "unknownd");
    auto mail = row(0, 1, 0, "com.example.mail");
    EXPECT_EQ(importer_.label(mail, importer_.identity(mail)), "Mail");

    EXPECT_EQ(PowerLogImporter::readableName("com.example.text-edit"), "Text edit");
    EXPECT_EQ(PowerLogImporter::readableName("nodots"), "Nodots");
    // An empty last part is passed over, so a trailing dot yields the part before it.
    EXPECT_EQ(PowerLogImporter::readableName("com.example."), "Example");
}

TEST_F(PowerLogTest, NeuralEngineUsePerApp)
{
    auto use = importer_.neuralEngineUse(fixture("canonical"), T0);
    ASSERT_TRUE(use);
    ASSERT_EQ(use->size(), 2u);
    // The last two numbers are the energy and its share of the total. The writer's 3e9 nanojoules
    // become 3, macOS has 1, and 3 / (3 + 1) = 0.75.
    EXPECT_EQ((*use)[0], (PowerLogImporter::NeuralEngineUse{"com.example.writer", "Writer", std::nullopt,
                                                            false, 3, 0.75}));
    // A macOS row is listed under its own label.
    EXPECT_EQ((*use)[1],
              (PowerLogImporter::NeuralEngineUse{"macos:mds", "mds", std::nullopt, true, 1, 0.25}));

    EXPECT_FALSE(importer_.neuralEngineUse(fixture("alternative"), 0)); // no Neural Engine column
    // The column exists but no row starts late enough, which gives an empty list. No value at all
    // is kept for a log without the column or a feature that is switched off.
    EXPECT_EQ(importer_.neuralEngineUse(fixture("canonical"), T0 + 250),
              std::vector<PowerLogImporter::NeuralEngineUse>{});
    flags_.turnOffForSession(FeatureFlag::powerlogImport, "test");
    EXPECT_FALSE(importer_.neuralEngineUse(fixture("canonical"), T0));
}

TEST_F(PowerLogTest, ConfiguredPathPrefersTheEnvironment)
{
    EXPECT_EQ(PowerLogImporter::configuredPath("/env.PLSQL", "/setting.PLSQL"), "/env.PLSQL");
    // An empty environment value counts as unset, so the setting is used.
    EXPECT_EQ(PowerLogImporter::configuredPath(std::string(), "/setting.PLSQL"), "/setting.PLSQL");
    EXPECT_EQ(PowerLogImporter::configuredPath(std::nullopt, std::nullopt), PowerLogImporter::systemPath);
    // The default place does not exist on Linux: the import then reports the log unreadable.
    auto read = importer_.read(PowerLogImporter::systemPath, 0);
    EXPECT_EQ(std::get<PowerLogFailure>(read).kind, PowerLogFailure::Kind::unreadable);
}
