/*
 * Builds the set of services the app's model works through and owns the objects that set points
 * to. The constructor settles the support folder first, then services() fills an AppServices with
 * member pointers and callbacks, some of which hand work to the three serial queues. The chip name
 * and core counts are read once, while services() runs; storage, startup items and power holds are
 * read when their callbacks are called.
 */
#include "QuorvelApp/Model/LiveAppServices.hpp"

#include "QuorvelApp/Model/SamplerUpdateSource.hpp"

#include "CSysInfo/CSysInfo.h"
#include "Platform/Bundles/SystemApps.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/History/FirstLook.hpp"
#include "QuorvelCore/History/HistoryOpener.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/History/PowerLogImporter.hpp"
#include "QuorvelCore/ProcessDetails/ProcessDetails.hpp"
#include "QuorvelCore/ProcessDetails/StackReport.hpp"
#include "QuorvelCore/Readers/GraphicsInfo.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"
#include "QuorvelCore/Startup/AutostartSettings.hpp"
#include "QuorvelCore/Startup/StartupItemsReader.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <array>
#include <cstdio>
#include <unistd.h>

namespace quorvel {

namespace {

// Removes ".app" wherever it occurs, not only at the end, searching from the start again after
// each cut: "Notes.app.app" becomes "Notes.app", then "Notes".
std::string withoutAppSuffixes(std::string name)
{
    for (std::size_t at; (at = name.find(".app")) != std::string::npos;)
        name.erase(at, 4);
    return name;
}

// Names a bundle identifier from the power log by the installed app that has it.
PowerLogImporter::AppResolver installedAppResolver(std::shared_ptr<const DesktopAppCatalog> catalog)
{
    // The resolver shares ownership of the catalog, so it can outlive the load that produced it.
    // With no catalog, or no app of that identifier, it gives no name.
    return [catalog](const std::string& bundleID) -> std::optional<std::pair<std::string, std::optional<std::string>>> {
        const DesktopApp* app = catalog ? catalog->appWithID(bundleID) : nullptr;
        if (!app)
            return std::nullopt;
        return std::make_pair(withoutAppSuffixes(app->entry.name), std::optional<std::string>(app->bundlePath));
    };
}

} // namespace

// The notifier's runner reaches utility_ through this object, so utility_ has to stay declared
// before notifier_: members are built in declaration order and destroyed in reverse.
LiveAppServices::LiveAppServices(QObject* context, SettingsStore& settings, Options options)
    : settings_(settings), options_(std::move(options)), main_(context),
      notifier_([this](std::function<void()> work) { utility_.async(std::move(work)); })
{
    // The default is stored back into options_, because services() later takes both the support
    // folder and the database path from there.
    if (options_.supportFolder.empty())
        options_.supportFolder = Identifiers::supportDirectory();
    // The folder holds the history of every app the user ran: private to the user. One that is a link or
    // someone else's is not used at all: the app then runs without history and writes nothing there (each
    // writer checks the folder again and quietly skips), and says why once, here.
    std::string whyNot;
    if (!Identifiers::ensurePrivateDirectory(options_.supportFolder, &whyNot))
        std::fprintf(stderr, "Quorvel: the support folder isn't used, so history is off: %s\n", whyNot.c_str());
}

LiveAppServices::~LiveAppServices()
{
    // The queues are shut down here, while all members still exist. Left to the members' own
    // destruction, notifier_, reports_ and the others declared after the queues would go first.
    storage_.shutdown();
    interactive_.shutdown();
    utility_.shutdown();
}

AppServices LiveAppServices::services()
{
    AppServices made;
    made.settings = &settings_;
    made.main = &main_;
    // This callback and the others that capture this object must not be called once it has been
    // destroyed.
    made.background = [this](std::function<void()> work) { utility_.async(std::move(work)); };
    made.interactive = [this](std::function<void()> work) { interactive_.async(std::move(work)); };
    made.supportFolder = options_.supportFolder;
    made.home = Identifiers::homeFolder().value_or("/").string();

    // A local copy, so the loader doesn't depend on this object. When a guide file is given, it is
    // the only candidate passed on, in place of the bundled guide.
    std::filesystem::path guideFile = options_.guideFile;
    made.loadGuide = [guideFile] {
        if (!guideFile.empty())
            return ProcessGuide::loadFirst({guideFile}, "en");
        return ProcessGuide::bundled();
    };
    made.makeSampler = [](std::shared_ptr<const ProcessGuide> guide, Sampler::Options options) {
        // One load supplies both the bundles and the rules, so the sampler gets a matching pair.
        SystemApps apps = SystemApps::load();
        auto sampler = std::make_unique<Sampler>(std::move(guide), FeatureFlags::shared(), options, apps.bundles,
                                                 apps.rules);
        return std::make_unique<SamplerUpdateSource>(std::move(sampler));
    };
    std::filesystem::path database = options_.supportFolder / "history.sqlite";
    // Says why once when it cannot open (the error used to be dropped without a word).
    made.openHistory = HistoryOpener(database.string());
    // Captured as a pointer by the import and the neural engine reading below. The settings store
    // belongs to the caller and must outlive both.
    SettingsStore* settings = &settings_;
    made.importEarlierHistory = [settings](const std::shared_ptr<HistoryStore>& store,
                                           const std::shared_ptr<const ProcessGuide>& guide,
                                           bool buildFirstLook) -> std::optional<FirstLook> {
        // The same installedAt goes to the import and to the first look, so both work from one
        // moment. The import comes first, so the look is built after it has had its turn at the
        // store.
        double installedAt = store->installedAt(SystemClock::shared().now());
        auto catalog = SystemApps::load().catalog;
        PowerLogImporter importer(guide, FeatureFlags::shared(), installedAppResolver(catalog));
        importer.run(*store, PowerLogImporter::defaultPath(*settings), installedAt, SystemClock::shared().now());
        // No first look is returned when none was asked for, though the import has still run.
        if (!buildFirstLook)
            return std::nullopt;
        return FirstLook::build(*store, installedAt, activeProcessorCount(), LocalCalendar::shared());
    };
    made.readPowerHolds = [] {
        // Services and the system ask logind; desktop apps usually ask the desktop session.
        LogindPowerHolds logind;
        SessionPowerHolds session;
        return AssertionsReader::read({&logind, &session});
    };
    made.graphics.chipName = GraphicsInfo::chipName();
    made.graphics.gpuCores = GraphicsInfo::gpuCores();
    made.graphics.hasNeuralEngine = GraphicsInfo::hasNeuralEngine();
    made.graphics.neuralEngineUsers = [] { return GraphicsInfo::neuralEngineUsers(FeatureFlags::shared()); };
    made.graphics.neuralEngineDay = [settings](const std::shared_ptr<const ProcessGuide>& guide, double since) {
        PowerLogImporter reader(guide, FeatureFlags::shared(), installedAppResolver(SystemApps::load().catalog));
        return reader.neuralEngineUse(PowerLogImporter::defaultPath(*settings), since);
    };
    made.storage.volumes = [] { return StorageReader(StorageReader::machine()).volumes(); };
    // Each storage callback makes a reader of its own, so calls on different queues share no
    // reader.
    made.storage.holders = [](const std::string& mountPoint) {
        return StorageReader(StorageReader::machine()).holders(mountPoint);
    };
    made.storage.breakdown = [](std::optional<std::uint64_t> apps, std::optional<std::uint64_t> systemFiles) {
        return StorageReader(StorageReader::machine()).breakdown(apps, systemFiles);
    };
    made.storage.measure = [] { return StorageReader(StorageReader::machine()).measureInstalled(); };
    // The measuring walk gets its own queue because a serial queue runs one task at a time: on
    // utility_ it would hold back alerts and other background work until it finished.
    made.storage.measureRunner = [this](std::function<void()> work) { storage_.async(std::move(work)); };
    made.trust = &TrustReader::shared();
    made.readStartupItems = [] {
        // Kept in a variable because the app lookup must use the same root and home as the reader.
        StartupItemsReader::Environment environment = StartupItemsReader::machine();
        StartupItemsReader reader(environment);
        return reader.read(StartupItemsReader::desktopAppLookup(environment.root, environment.home));
    };
    made.setStartupItemEnabled = [](bool enabled, const StartupItem& item) {
        return StartupItemsReader(StartupItemsReader::machine()).setEnabled(enabled, item);
    };
    made.trashStartupItem = [](const StartupItem& item) {
        return StartupItemsReader(StartupItemsReader::machine()).moveToTrash(item);
    };
    made.autostartSettings = AutostartSettings::forThisSession();
    made.notifier = &notifier_;
    made.focus = &focus_;
    made.sound = &sound_;
    made.helper = &helper_;
    made.signaller = &signaller_;
    made.processFacts = [](const ProcessSample& process) {
        ProcessFacts facts;
        // Arguments that can't be read become an empty list, so the caller can't tell them from a
        // process that has none.
        facts.arguments = ProcessDetails::arguments(process.pid).value_or(std::vector<std::string>{});
        std::array<char, 4096> folder{};
        // Only a result of 1 counts as success; otherwise the folder keeps its default value. The
        // buffer starts zeroed and its full size, 4096, is passed as the limit.
        if (csi_process_cwd(process.pid, folder.data(), static_cast<int>(folder.size())) == 1)
            facts.folder = std::string(folder.data());
        return facts;
    };
    made.workspace = &workspace_;
    made.reportFolder = [this] { return reports_.get(); };
    made.sampleProcess = [](const ProcessKey& key, int fd) {
        auto report = StackReport::take(key);
        // Without a report nothing is written to the descriptor, which this callback doesn't
        // close.
        if (!report)
            return false;
        // True only when a single write takes the whole report: 4096 of 5000 bytes gives false, as
        // does an error's -1. The size is cast to signed so that -1 compares correctly.
        return ::write(fd, report->data(), report->size()) == static_cast<ssize_t>(report->size());
    };
    // An empty path stands for no bundle contents.
    made.bundleContents = Identifiers::bundleContents().value_or(std::filesystem::path());
    return made;
}

} // namespace quorvel
