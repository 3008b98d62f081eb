/*
 * Builds the settings window and its pages on a model loaded from fixture files and checks what
 * they show and what their actions change. Pages supplies the model, the settings and a fake login
 * item; HelperSetup and Integrations build on it with a helper client and with the app connector
 * and command line tool. Each hands a page its parts through context(), whose pointers lead back
 * into the setup, so the setup has to outlive the page. Tests then click buttons or call the
 * page's methods and look at the widgets, the stored settings, the toast or the recorded commands.
 * Work that is queued must be run first, by settle() or processEvents(), or the old state is seen.
 */
#include "Platform/LoginItem/LoginItem.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "Platform/Settings/SettingKeys.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/InlinePopUp.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/MenuBar/ReadoutSettings.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelApp/MenuBar/ReadoutKind.hpp"
#include "QuorvelApp/Settings/AlertSettings.hpp"
#include "QuorvelApp/Settings/GeneralSettings.hpp"
#include "QuorvelApp/Settings/HelperSettings.hpp"
#include "QuorvelApp/Settings/MenuBarSettings.hpp"
#include "QuorvelApp/Settings/IntegrationSettings.hpp"
#include "QuorvelApp/Settings/PrivacySettings.hpp"
#include "QuorvelApp/Settings/SettingRow.hpp"
#include "QuorvelApp/Settings/SettingsTabBar.hpp"
#include "QuorvelApp/Settings/SettingsTabs.hpp"
#include "QuorvelApp/Settings/SettingsView.hpp"
#include "QuorvelApp/Settings/TerminalPreview.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Integrations/AIAppConnector.hpp"
#include "QuorvelCore/Integrations/CommandLineTool.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// A missing or unreadable fixture gives an empty object and no failure, so a wrong name shows up
// later as a model without data.
json::Value fixture(const char* name)
{
    auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/" + name);
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

// Matches by C++ type through dynamic_cast, so it works whether or not the class has the Q_OBJECT
// macro. It asks isHidden and not isVisible because the pages here are never shown on screen,
// which makes isVisible false for every widget. A widget inside a hidden parent still counts,
// since isHidden speaks only for the widget itself.
template <class Widget> std::vector<Widget*> all(const QWidget& root)
{
    std::vector<Widget*> found;
    for (QWidget* child : root.findChildren<QWidget*>())
        if (auto* widget = dynamic_cast<Widget*>(child); widget && !widget->isHidden())
            found.push_back(widget);
    return found;
}

// The titles keep the order in which findChildren meets the buttons. The helper test compares the
// whole list, so the order in which a page creates its buttons matters.
std::vector<std::string> buttons(const QWidget& root)
{
    std::vector<std::string> titles;
    for (const CapsuleButton* button : all<CapsuleButton>(root))
        titles.push_back(button->text().toStdString());
    return titles;
}

// Every shown label's text.
std::vector<std::string> texts(const QWidget& root)
{
    std::vector<std::string> found;
    for (const TextLabel* label : all<TextLabel>(root))
        found.push_back(label->text().toStdString());
    return found;
}

bool has(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// A model from a fixture with the settings, a fake login item and the readouts in one temporary folder.
struct Pages {
    // Declared first because the fixture and the readouts below are built from it in turn.
    // Destruction runs the other way, so the folder is removed only after the model that uses it
    // is gone.
    testing::TemporaryFolder folder;
    AppModelFixture fixture;
    ReadoutSettings readouts{fixture.settings()};
    FakeLoginItem login;

    // The namespace is spelled out because the member named fixture hides the function of the same
    // name inside this struct.
    explicit Pages(const char* state = "calm.json", std::shared_ptr<HistoryStore> history = nullptr)
        : Pages(quorvel::fixture(state), std::move(history))
    {
    }
    explicit Pages(json::Value state, std::shared_ptr<HistoryStore> history = nullptr)
        : fixture(std::move(state), folder.path(), nullptr, std::move(history))
    {
    }
    SettingsContext context()
    {
        // Holds plain pointers to members of this struct. The parts not set here, such as the
        // helper or the connector, keep their defaults until HelperSetup or Integrations fills
        // them in. The fixed time zone keeps the results the same on every machine.
        SettingsContext context;
        context.model = &fixture.model();
        context.settings = &fixture.settings();
        context.readouts = &readouts;
        context.loginItem = &login;
        context.home = folder.path();
        context.timeZone = "UTC";
        return context;
    }
};

TEST(SettingsWindow, OpensOnTheRememberedTabAndTheLaunchArgumentNamesIt)
{
    Pages pages;
    SettingsStore& settings = pages.fixture.settings();
    // Nothing is remembered yet, so the first tab is the answer. Asking for it, or looking for a
    // launch argument that is not there, must not store a choice.
    EXPECT_EQ(SettingsTabs::selected(settings), 0u);
    EXPECT_FALSE(SettingsTabs::takeLaunchArgument(settings));
    EXPECT_FALSE(settings.has("settings.tab"));
    {
        SettingsView view(pages.context());
        EXPECT_EQ(view.selected(), 0u);
        view.select(3);
    }
    // Opened from the file, so the tab picked by select(3) was really saved and not only kept in
    // the first store's memory. It is stored by name and not by number.
    SettingsStore reopened(settings.file());
    EXPECT_EQ(SettingKeys::settingsTab.read(reopened), "privacy");
    EXPECT_EQ(SettingsView(pages.context()).selected(), 3u);

    settings.setLaunchArguments({"-qv.settings", "integrations"});
    EXPECT_TRUE(SettingsTabs::takeLaunchArgument(settings));
    EXPECT_EQ(SettingsTabs::selected(settings), SettingsTabs::integrations);
    // An unknown name still counts as a launch argument taken, but selects the first tab and does
    // not stay on the integrations tab chosen just before.
    settings.setLaunchArguments({"-qv.settings", "nowhere"});
    EXPECT_TRUE(SettingsTabs::takeLaunchArgument(settings));
    EXPECT_EQ(SettingsTabs::selected(settings), 0u);
}

TEST(SettingsWindow, FixedPagesTakeTheirContentHeightAndIntegrationsScrolls)
{
    Pages pages;
    SettingsView view(pages.context());
    EXPECT_EQ(view.width(), 625);
    for (std::size_t tab = 0; tab < SettingsTabs::all().size(); ++tab) {
        view.select(tab);
        const QWidget* page = view.page();
        // The window has no height of its own: it is the tab bar plus the current page, so it has
        // to change with every select.
        EXPECT_EQ(view.height(), SettingsTabBar::height + view.currentPageHeight()) << tab;
        if (tab == SettingsTabs::integrations) {
            // This page keeps a fixed height of 660 and scrolls inside it, so its content may grow
            // without stretching the window.
            EXPECT_EQ(view.currentPageHeight(), 660);
            EXPECT_NE(dynamic_cast<const QScrollArea*>(page), nullptr);
        } else {
            const QWidget* content = page->findChild<QWidget*>();
            ASSERT_NE(content, nullptr);
            EXPECT_EQ(content->width() == 0 ? SettingsView::contentWidth : content->maximumWidth(),
                      SettingsView::contentWidth);
            // A fixed page is 44 taller than its content, so content limited to 300 makes a page
            // of 344. The comparison needs the page to set a maximum height on its content, since
            // Qt's default maximum is far larger than any window.
            EXPECT_EQ(view.currentPageHeight(), content->maximumHeight() + 44) << tab;
            EXPECT_GT(content->maximumHeight(), 60) << tab;
        }
    }
}

TEST(SettingsWindow, RowSeparatorsLineUpWithTheText)
{
    const DynamicColor tint{};
    // The inset follows the symbol: 48 with one, 52 when the first flag is set as well, and 14
    // when the row has no symbol and the text starts at the edge.
    EXPECT_EQ(SettingRow::separatorInset({"t", {}, "gearshape", tint, true, false, false}), 52);
    EXPECT_EQ(SettingRow::separatorInset({"t", {}, "gearshape", tint, false, false, false}), 48);
    EXPECT_EQ(SettingRow::separatorInset({"t", {}, std::nullopt, tint, false, false, false}), 14);
    // The glyph takes the symbol's place, the inset still follows the symbol.
    EXPECT_EQ(SettingRow::separatorInset({"t", {}, "square.on.square", tint, false, true, false}), 48);
    SettingRow bare({"Only a title", std::nullopt, std::nullopt, tint, false, false, true}, nullptr);
    bare.adjustSize();
    EXPECT_EQ(bare.height(), 42);
    // The caption starts with one word of 400 letters and goes on with ordinary words, so it
    // cannot fit on a single line at a width of 300.
    SettingRow wrapped({"Title", std::string(400, 'w') + " words that wrap onto more lines than one", std::nullopt, tint,
                        false, false, true},
                       nullptr);
    wrapped.setFixedWidth(300);
    wrapped.adjustSize();
    // Asks the layout for the height at this width. It must exceed 42, the height of a row with
    // only a title, which shows that the wrapped lines are counted.
    EXPECT_GT(wrapped.layout()->heightForWidth(300), 42);
}

// Takes the first shown button whose title matches exactly and gives nullptr if there is none, so
// a caller that clicks the result at once needs a title that is there.
CapsuleButton* buttonTitled(const QWidget& root, const std::string& title)
{
    for (CapsuleButton* button : all<CapsuleButton>(root))
        if (button->text().toStdString() == title)
            return button;
    return nullptr;
}

// The caption of each readout's row on the Menu Bar page, by row title.
std::map<std::string, std::optional<std::string>> readoutCaptions(const MenuBarSettings& page)
{
    // The captions are copied into the map, so the result stays valid when the page passed in is a
    // temporary that ends with the statement. Rows that share a title would leave only the last
    // caption.
    std::map<std::string, std::optional<std::string>> captions;
    for (const SettingRow* row : all<SettingRow>(page))
        captions[row->look().title] = row->look().caption;
    return captions;
}

TEST(MenuBarSettings, CaptionsWaitForDataThenNameWhatThisComputerDoesNotReport)
{
    // Before the first data arrives, a missing reading says nothing about the computer, so no row
    // may claim that it isn't reported.
    Pages before("before-data.json");
    const auto waiting = readoutCaptions(MenuBarSettings(before.context()));
    // at() throws for a title that is not in the map, so this also requires a row for every kind
    // of readout.
    for (ReadoutKind kind : readouts::allKinds())
        EXPECT_EQ(waiting.at(readouts::title(kind)), std::nullopt) << readouts::title(kind);

    // A desktop without a battery, fans or a graphics reading.
    json::Value desktop = fixture("calm.json");
    for (const char* part : {"battery", "gpu"})
        desktop["snapshot"]["system"].erase(part);
    // Only the fans go. The rest of the heat data stays, so a caption that depended on the whole
    // section would be wrong here.
    desktop["snapshot"]["system"]["heat"].erase("fans");
    Pages calm(desktop);
    const auto shown = readoutCaptions(MenuBarSettings(calm.context()));
    const std::optional<std::string> unreported("This Mac doesn't report it");
    for (ReadoutKind kind : readouts::allKinds()) {
        // Exactly these three lost their data above. All other rows must stay without a caption,
        // which catches a page that marks too much.
        const bool missing =
            kind == ReadoutKind::battery || kind == ReadoutKind::fans || kind == ReadoutKind::graphics;
        EXPECT_EQ(shown.at(readouts::title(kind)), missing ? unreported : std::nullopt) << readouts::title(kind);
    }
}

TEST(AlertSettings, EditRulesOpensTheAlertsScreenInTheMainWindow)
{
    Pages pages;
    AppModel& model = pages.fixture.model();
    int opened = 0, closed = 0;
    // The callbacks only count, so the test sees that each was called exactly once without opening
    // a window.
    model.openMainWindow = [&] { ++opened; };
    model.closePopover = [&] { ++closed; };
    AlertSettings page(pages.context());
    CapsuleButton* edit = buttonTitled(page, "Edit Rules");
    ASSERT_NE(edit, nullptr);
    // click() calls the connected slots before it returns, so the results can be checked right
    // away.
    edit->click();
    EXPECT_EQ(model.screen(), Screen::alerts);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

// A helper client on a simulated registration that never connects.
struct HelperSetup {
    explicit HelperSetup(HelperRegistration::Status status, bool wanted)
        : registration(std::make_shared<SimulatedHelperRegistration>(status))
    {
        // Stored before the client is built and refreshed, so the client finds the wish already in
        // place, as it would after a restart.
        pages.fixture.settings().set(HelperClient::wantedKey, wanted);
        HelperClient::Environment environment;
        environment.main = &main;
        environment.scheduler = &scheduler;
        environment.settings = &pages.fixture.settings();
        environment.registration = registration;
        // The null connection keeps each test in the state that the registration alone produces.
        environment.connect = [](std::function<void()>) { return std::shared_ptr<HelperConnection>(); };
        client = std::make_unique<HelperClient>(std::move(environment));
        // Refreshing can queue work on the manual executor. It runs only when settle() is called,
        // so the constructor settles before a page looks at the client.
        client->refresh();
        settle();
    }
    SettingsContext context()
    {
        SettingsContext made = pages.context();
        // Starts from the common context and adds the client, which stays owned by this struct.
        made.helper = client.get();
        return made;
    }
    void settle()
    {
        // A task may queue another one, so the queue is run again until a pass finds nothing. A
        // task that always queued itself anew would keep this loop going forever.
        while (main.runPending() > 0) {
        }
    }

    Pages pages;
    ManualMainExecutor main;
    ManualHelperScheduler scheduler;
    std::shared_ptr<SimulatedHelperRegistration> registration;
    // Declared last and so destroyed first, while the executor, the scheduler and the settings it
    // points to still exist.
    std::unique_ptr<HelperClient> client;
};

TEST(HelperSettings, EachStateOffersItsButtonsAndEachButtonDoesItsJob)
{
    using Status = HelperRegistration::Status;
    {
        // Not registered and not wanted: the only offer is to install. The click is followed by
        // settle() because the registration is counted once the queued work has run.
        HelperSetup fresh(Status::notRegistered, false);
        HelperSettings page(fresh.context());
        fresh.settle();
        EXPECT_EQ(buttons(page), (std::vector<std::string>{"Install Helper"}));
        buttonTitled(page, "Install Helper")->click();
        fresh.settle();
        EXPECT_EQ(fresh.registration->registers, 1);
    }
    {
        // Wanted, but the system still waits for approval, so the page leads to the login items
        // and also lets the user repair or remove the helper.
        HelperSetup waiting(Status::requiresApproval, true);
        HelperSettings page(waiting.context());
        waiting.settle();
        EXPECT_EQ(buttons(page), (std::vector<std::string>{"Open Login Items", "Repair", "Remove"}));
        buttonTitled(page, "Open Login Items")->click();
        // Checked without settle(): opening the login items has to happen during the click itself.
        EXPECT_EQ(waiting.registration->approvalsOpened, 1);
        buttonTitled(page, "Remove")->click();
        waiting.settle();
        EXPECT_EQ(waiting.registration->unregisters, 1);
    }
    {
        // Wanted, but the system can't find it. The main button then repairs the helper and does
        // not ask for approval.
        HelperSetup lost(Status::notFound, true);
        HelperSettings page(lost.context());
        lost.settle();
        EXPECT_EQ(buttons(page), (std::vector<std::string>{"Repair Helper", "Repair", "Remove"}));
        buttonTitled(page, "Repair Helper")->click();
        lost.settle();
        EXPECT_EQ(lost.registration->unregisters, 1) << "a repair starts by taking the helper away";
    }
}

// How many pixels of `image` are saturated and of the hue of `colour` (the text around is white on grey).
int pixelsOfHue(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // White and grey have almost no saturation and dark pixels have no reliable hue, so
            // both are left out. The hue may differ by 10 degrees, which allows for blended edges
            // of the letters and still keeps green, near 135, well apart from the red near 3.
            if (pixel.hsvSaturationF() > 0.5 && pixel.valueF() > 0.3 &&
                std::abs(pixel.hsvHue() - colour.hsvHue()) <= 10)
                ++count;
        }
    return count;
}

TEST(TerminalPreview, TheVerdictWordTakesTheColourOfTheState)
{
    EXPECT_EQ(TerminalPreview::wordColour(HealthState::allGood), QColor(48, 209, 88));
    EXPECT_EQ(TerminalPreview::wordColour(HealthState::needsLook), QColor(255, 179, 64));
    EXPECT_EQ(TerminalPreview::wordColour(HealthState::actNow), QColor(255, 105, 97));

    for (HealthState state : {HealthState::allGood, HealthState::actNow}) {
        Pages pages(state == HealthState::allGood ? "calm.json" : "busy.json");
        // Makes sure that the fixture really produces the state under test. Otherwise the pixel
        // counts below would be about the wrong colour.
        ASSERT_EQ(pages.fixture.model().verdict().state, state);
        TerminalPreview preview(pages.fixture.model());
        // The preview is never shown, so it gets its size by hand: 560 wide and as tall as it asks
        // for at that width. grab() then draws it into an image.
        preview.resize(560, preview.heightForWidth(560));
        const QImage image = preview.grab().toImage();
        const QColor word = TerminalPreview::wordColour(state);
        const QColor other = TerminalPreview::wordColour(state == HealthState::allGood ? HealthState::actNow
                                                                                        : HealthState::allGood);
        // More than five pixels are enough to show that the word was drawn in its colour, whatever
        // the font. The other state's colour must not appear at all, so a preview that used both
        // would fail.
        EXPECT_GT(pixelsOfHue(image, word), 5) << static_cast<int>(state);
        EXPECT_EQ(pixelsOfHue(image, other), 0) << static_cast<int>(state);
    }
}

TEST(GeneralSettings, OpenAtLoginShowsWhatTheSystemHolds)
{
    Pages pages;
    GeneralSettings page(pages.context());
    // openAtLogin() answers with the state of the login item and not with the last request, so a
    // call of setOpenAtLogin(true) may leave it false.
    EXPECT_FALSE(page.openAtLogin());
    page.setOpenAtLogin(true);
    EXPECT_TRUE(page.openAtLogin());
    EXPECT_FALSE(pages.fixture.model().toast());

    // Accepted, but the system wants approval: the switch stays off, without a toast.
    pages.login.current = LoginItem::Status::notRegistered;
    // The fake reports this status once it has registered, so the request succeeds while the item
    // is still not enabled.
    pages.login.statusAfterRegistering = LoginItem::Status::requiresApproval;
    page.setOpenAtLogin(true);
    EXPECT_FALSE(page.openAtLogin());
    EXPECT_FALSE(pages.fixture.model().toast());

    // Now the request itself is refused. Only this case gives a toast, since waiting for approval
    // is not an error.
    pages.login.accepts = false;
    page.setOpenAtLogin(true);
    EXPECT_FALSE(page.openAtLogin());
    EXPECT_EQ(pages.fixture.model().toast(), std::optional<std::string>("macOS didn't accept that change."));
}

TEST(GeneralSettings, CheckEveryStoresTheChoiceAndShowsTheStoredNumber)
{
    Pages pages;
    // Stored before the page is built, so the menu has to take its title from the stored number.
    pages.fixture.settings().set("checkEvery", 7);
    GeneralSettings page(pages.context());
    bool titled = false;
    for (const InlinePopUp* menu : all<InlinePopUp>(page))
        titled = titled || menu->text() == "7 seconds";
    EXPECT_TRUE(titled);
    page.chooseCheckEvery(10);
    // Read through the typed key, so the choice has to be stored in the form that the rest of the
    // program reads.
    EXPECT_EQ(SettingKeys::checkEvery.read(pages.fixture.settings()), 10);
}

TEST(PrivacySettings, AFailedDeletionSaysSoAndKeepsTheSize)
{
    testing::TemporaryFolder data;
    const std::string file = data.path("history.sqlite");
    db::DatabaseError error;
    {
        // The first open creates the database. Its own scope closes it again before the file is
        // opened for reading only.
        auto writable = HistoryStore::open(file, error);
        ASSERT_TRUE(writable);
    }
    // A store opened for reading only can't delete anything, which makes the deletion fail in a
    // repeatable way.
    std::shared_ptr<HistoryStore> readOnly = HistoryStore::openReadOnly(file, error);
    ASSERT_TRUE(readOnly);
    Pages pages("calm.json", readOnly);
    PrivacySettings page(pages.context());
    const std::uint64_t before = page.historySize();
    // Without this check, a size of 0 before and after would satisfy the last comparison and prove
    // nothing.
    EXPECT_GT(before, 0u);
    page.deleteHistory();
    EXPECT_EQ(pages.fixture.model().toast(), std::optional<std::string>("History couldn't be deleted."));
    EXPECT_EQ(page.historySize(), before);
}

TEST(PrivacySettings, DeletingWithoutAStoreStillReportsIt)
{
    Pages pages;
    PrivacySettings page(pages.context());
    // With no store there is nothing that could fail, so the page reports success and a size of 0.
    page.deleteHistory();
    EXPECT_EQ(pages.fixture.model().toast(), std::optional<std::string>("History deleted"));
    EXPECT_EQ(page.historySize(), 0u);
}

// The integrations page over a temporary home: which apps show, what Connect and Copy do, and the tool link
// made and removed through a runner that records the commands instead of asking for a password.
struct Integrations : Pages {
    // The members from here on use the folder of the base struct, which is complete before they
    // are set. Every path lies inside it, so the real home and the real tool folders are not
    // touched.
    std::string home = folder.path("home");
    std::string tool = folder.write("Quorvel.app/Contents/Helpers/quorvel", "#!/bin/sh\n", true);
    std::string usrLocal = folder.path("usr/local/bin/quorvel");
    std::string homebrew = folder.path("opt/homebrew/bin/quorvel");
    std::vector<std::vector<std::string>> commands;
    // The exit status the runner gives back. Any value but 0 ends the call before a file is
    // changed, as if the command had failed, though the command is still recorded.
    int answer = 0;
    std::string copied;
    std::unique_ptr<AIAppConnector> connector;
    std::unique_ptr<CommandLineTool> commandLine;

    Integrations()
    {
        fs::create_directories(home);
        AIAppConnector::Places places;
        places.home = home;
        places.toolPath = tool;
        places.claudeCandidates = AIAppConnector::claudeCandidates(home);
        // Always no, so the apps installed on the machine that runs the tests can't change the
        // result.
        places.hasDesktopApp = [](AIApp) { return false; };
        connector = std::make_unique<AIAppConnector>(places);
        commandLine = std::make_unique<CommandLineTool>(
            tool,
            [this](const std::string& program, const std::vector<std::string>& arguments) {
                // The program and its arguments are stored as one list, so a test can compare the
                // complete command. The lambda holds a pointer to this struct, which therefore
                // must not move while the tool exists.
                std::vector<std::string> command{program};
                command.insert(command.end(), arguments.begin(), arguments.end());
                commands.push_back(command);
                if (answer != 0)
                    return answer;
                std::error_code ignored;
                // Carries out the few commands with library calls, so that the page finds a real
                // link afterwards. For ln the last argument is the link and the one before it the
                // target: with "-sfn", "--", tool, usrLocal it makes usrLocal point to the tool.
                if (program == "/bin/ln") {
                    fs::create_directories(fs::path(arguments.back()).parent_path(), ignored);
                    fs::create_symlink(arguments[arguments.size() - 2], arguments.back(), ignored);
                } else if (program == "/bin/rm") {
                    fs::remove(arguments.back(), ignored);
                } else if (program == "/bin/mkdir") {
                    fs::create_directories(arguments.back(), ignored);
                }
                return 0;
            },
            std::vector<std::string>{usrLocal, homebrew});
    }
    SettingsContext context()
    {
        // This hides the version in Pages and is not virtual, so it must be called on Integrations
        // itself to include the connector and the tool.
        SettingsContext context = Pages::context();
        context.connector = connector.get();
        context.commandLine = commandLine.get();
        context.home = home;
        // Text goes into a member and not to the clipboard, which the test can read and other
        // programs can't disturb.
        context.copy = [this](const std::string& text) { copied = text; };
        return context;
    }
};

TEST(IntegrationSettings, ShowsFoundAndConnectedAppsOnlyWhileTheServerIsOn)
{
    Integrations setup;
    // The bare folder .codex is enough for that app to count as installed. Cursor has a quorvel
    // entry in its file and counts as connected, yet is not in the installed set, so the two lists
    // are worked out separately.
    fs::create_directories(setup.home + "/.codex");
    setup.folder.write("home/.cursor/mcp.json", R"({"mcpServers": {"quorvel": {"command": "x"}}})");
    IntegrationSettings page(setup.context());
    EXPECT_FALSE(page.mcpOn());
    EXPECT_EQ(page.installed(), (std::set<AIApp>{AIApp::codex}));
    EXPECT_EQ(page.connected(), (std::set<AIApp>{AIApp::cursor}));
    EXPECT_FALSE(has(buttons(page), "Connect"));

    page.setMcpOn(true);
    EXPECT_TRUE(SettingKeys::integrationsMcp.read(setup.fixture.settings()));
    // The page may change its buttons through queued events, so these are run before the buttons
    // are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(has(buttons(page), "Connect"));
    EXPECT_TRUE(has(buttons(page), "Copy"));

    page.copySnippet();
    // The copied text must be exactly what the connector supplies, so the page adds nothing of its
    // own.
    EXPECT_EQ(setup.copied, setup.connector->snippet());
    EXPECT_TRUE(page.copied());
    QCoreApplication::processEvents();
    // The button itself confirms the copy by changing its title, once the events have run.
    EXPECT_TRUE(has(buttons(page), "Copied"));

    page.setMcpOn(false);
    EXPECT_FALSE(SettingKeys::integrationsMcp.read(setup.fixture.settings()));
}

TEST(IntegrationSettings, ConnectingRecordsTheOutcomeAndRefreshes)
{
    Integrations setup;
    fs::create_directories(setup.home + "/.codex");
    IntegrationSettings page(setup.context());
    // rfind with position 0 only matches at the very start, so this tests the beginning of the
    // message and leaves the rest open. For this app the page describes a change to a file, for
    // the next one a command to run.
    EXPECT_EQ(page.message(AIApp::codex).rfind("Quorvel adds this to ~/.codex/config.toml and keeps", 0), 0u)
        << page.message(AIApp::codex);
    EXPECT_EQ(page.message(AIApp::claudeCode).rfind("Quorvel runs this for you:\n\n", 0), 0u);
    page.connectApp(AIApp::codex);
    EXPECT_EQ(page.note(), std::optional<std::string>(AIAppConnector::restartHint(AIApp::codex)));
    // The connected list is up to date straight after connecting, without building the page again.
    EXPECT_TRUE(page.connected().count(AIApp::codex));

    // Cursor's file is a folder here, so writing it fails and the file is left alone.
    fs::create_directories(setup.home + "/.cursor/mcp.json");
    // A failed write must leave a note that tells the user what to do by hand, and must not list
    // the app as connected.
    page.connectApp(AIApp::cursor);
    EXPECT_EQ(page.note(), std::optional<std::string>("Quorvel couldn't change Cursor's settings, so it left them "
                                                      "alone. Paste the lines above into its MCP settings instead."));
    EXPECT_FALSE(page.connected().count(AIApp::cursor));
}

TEST(IntegrationSettings, LinksAndUnlinksThroughTheFixedActions)
{
    Integrations setup;
    IntegrationSettings page(setup.context());
    EXPECT_FALSE(page.toolInstalled());
    EXPECT_TRUE(has(buttons(page), "Install Command Line Tool"));

    setup.answer = 126; // the password prompt dismissed
    // Dismissing the prompt is the user's own decision, so the page stays as it was and shows no
    // note.
    page.changeTool(true);
    EXPECT_FALSE(page.toolInstalled());
    EXPECT_FALSE(page.note());

    setup.answer = 0;
    page.changeTool(true);
    EXPECT_TRUE(page.toolInstalled());
    ASSERT_FALSE(setup.commands.empty());
    // The "--" ends the options, so a path can't be taken for one. The -f and -n options let ln
    // replace an existing link, even one that points to a folder.
    EXPECT_EQ(setup.commands.back(), (std::vector<std::string>{"/bin/ln", "-sfn", "--", setup.tool, setup.usrLocal}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(has(buttons(page), "Remove"));

    page.changeTool(false);
    // Removal names the link and not the tool, so the program inside the app stays.
    EXPECT_EQ(setup.commands.back(), (std::vector<std::string>{"/bin/rm", "-f", "--", setup.usrLocal}));
    EXPECT_FALSE(page.toolInstalled());

    // Unlike 126 above, this status is a refusal by the system and has to be explained in a note.
    setup.answer = 127;
    page.changeTool(true);
    EXPECT_EQ(page.note(), std::optional<std::string>("You aren't allowed to change /usr/local/bin."));
}

TEST(IntegrationSettings, RemoveIsOfferedOnlyForTheLinkItCanRemove)
{
    Integrations setup;
    fs::create_directories(fs::path(setup.homebrew).parent_path());
    // The only link is in the second of the two places, while the page makes and removes links in
    // the first. The tool therefore counts as installed, but there is nothing to install and
    // nothing this page could remove.
    fs::create_symlink(setup.tool, setup.homebrew);
    IntegrationSettings page(setup.context());
    EXPECT_TRUE(page.toolInstalled());
    QCoreApplication::processEvents();
    EXPECT_FALSE(has(buttons(page), "Remove"));
    EXPECT_FALSE(has(buttons(page), "Install Command Line Tool"));
}

TEST(IntegrationSettings, TheShortcutsRowLooksForTheIntentsProgram)
{
    Integrations setup;
    SettingsContext context = setup.context();
    // The folder is named before the program exists in it, so the first page must find nothing. It
    // lies under the home folder, which is why the row below can shorten the path to "~/".
    context.bundleContents = setup.folder.path("home/Quorvel.app/Contents");
    EXPECT_FALSE(IntegrationSettings(context).hasShortcuts());
    setup.folder.write("home/Quorvel.app/Contents/PlugIns/QuorvelIntents", "", true);
    // A new page is built after the program has been written, so the check does not depend on a
    // page noticing the file later.
    IntegrationSettings page(context);
    EXPECT_TRUE(page.hasShortcuts());
    // The row says how to run the command a script or a keyboard shortcut can call, with its actions.
    EXPECT_TRUE(has(texts(page), "Run ~/Quorvel.app/Contents/PlugIns/QuorvelIntents with get-mac-status, "
                                 "get-battery-report or quit-busiest-app, from a script or a keyboard shortcut."));
}

TEST(SettingsPages, NameNothingLinuxLacks)
{
    // No Dock switch, no audio-recording or disk-access permission, no promise of a later update.
    Pages pages;
    GeneralSettings general(pages.context());
    PrivacySettings privacy(pages.context());
    // The element type is spelled out because the two addresses have different types, from which a
    // plain list could not work out a common one.
    for (const QWidget* page : std::initializer_list<const QWidget*>{&general, &privacy})
        for (const std::string& text : texts(*page))
            for (const char* word : {"Dock", "Audio Recording", "Full Disk Access", "later"})
                EXPECT_EQ(text.find(word), std::string::npos) << text;
    // Shows that the page has its texts at all. With no labels, the search above would pass
    // without having looked at anything.
    EXPECT_TRUE(has(texts(privacy), "Full System Metrics helper"));
}

} // namespace
} // namespace quorvel
