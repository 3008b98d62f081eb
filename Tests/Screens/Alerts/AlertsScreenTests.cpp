/*
 * Drives the alerts screen on a model loaded from a JSON fixture and checks both what the screen
 * shows and what the model stores. Each test builds a temporary folder, then the model, then the
 * screen, and finds widgets by type and visible text. It acts by clicking or by calling a menu
 * item's action, and then calls settle() so that queued redraws and deletions finish. A redraw can
 * replace widgets, so a widget is looked up again after settle() rather than reused through its
 * old pointer.
 */
#include "QuorvelApp/Screens/Alerts/AlertsScreen.hpp"
#include "Support/TestPaths.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/InlinePopUp.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelCore/Localization/LinuxEnglish.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "Support/TemporaryFolder.hpp"

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

json::Value fixture(const char* name)
{
    // A file that can't be read or parsed gives an empty object instead of a failure, so a
    // mistyped fixture name shows up only through the expectations of the test that uses it.
    auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/" + name);
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

// The design widgets declare no meta-object of their own, so they are found by type, not by findChildren<T>.
template <class Widget> std::vector<Widget*> all(const QWidget& screen)
{
    std::vector<Widget*> found;
    // The tests never call show(), so isVisible() would be false for every child.
    // isVisibleTo(&screen) asks whether the child would appear if the screen were shown, which
    // leaves out the hidden ones.
    for (QWidget* child : screen.findChildren<QWidget*>())
        if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isVisibleTo(&screen))
            found.push_back(widget);
    return found;
}

std::vector<std::string> texts(const QWidget& screen)
{
    std::vector<std::string> found;
    for (const TextLabel* label : all<TextLabel>(screen))
        found.push_back(label->text().toStdString());
    return found;
}

bool shows(const QWidget& screen, const std::string& text)
{
    // The whole label text must match, so a fragment of a longer label doesn't count. From here on
    // the local name hides the all() template.
    std::vector<std::string> all = texts(screen);
    return std::find(all.begin(), all.end(), text) != all.end();
}

// Returns the first visible match, by text or by accessible name. Null means that no such widget
// is showing, and the tests use that to prove a button has gone.
template <class Button> Button* named(const QWidget& screen, const QString& name)
{
    for (Button* button : all<Button>(screen))
        if (button->text() == name || button->accessibleName() == name)
            return button;
    return nullptr;
}

void settle()
{
    // The order matters: the queued work runs first and may call deleteLater(), then the second
    // call carries out those deletions. Without a running event loop, processEvents() alone leaves
    // deferred deletions pending, and the old widgets would still be found.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AlertsScreen, AnEmptyLogSaysSoAndHasNothingToMark)
{
    // The folder comes first and the screen last. Destruction runs the other way, so the screen
    // goes before its model and the model before its folder.
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture("calm.json"), folder.path());
    AlertsScreen screen(model.model());
    EXPECT_TRUE(shows(screen, "No alerts yet. That's a good sign."));
    EXPECT_FALSE(screen.markAllButton()->isEnabled());
    // Every stored rule has its row: eight switches, plus sound and Focus.
    EXPECT_EQ(all<ToggleSwitch>(screen).size(), 10u);
}

TEST(AlertsScreen, IgnoreAnswersTheAlertAndQuietsItFromTheNewestUptime)
{
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture("busy.json"), folder.path());
    AlertsScreen screen(model.model());
    EXPECT_TRUE(screen.markAllButton()->isEnabled());
    ASSERT_TRUE(named<CapsuleButton>(screen, "Quit"));
    CapsuleButton* ignore = named<CapsuleButton>(screen, "Ignore");
    ASSERT_TRUE(ignore);
    ignore->click();
    settle();
    // Read only after settle(), so this is the alert with its answer stored. The quiet period
    // below is keyed by rule and subject together and ends at 5000 + 7200 = 12'200.
    const AlertEvent& answered = model.model().alerts().back();
    EXPECT_EQ(answered.answer, "ignore");
    // The fixture's snapshot was taken at uptime 5000.
    EXPECT_EQ(model.model().alertEngine().quietUntil.at(AlertEngine::quietKey(answered.rule, answered.subject)),
              12'200);
    // With this alert answered no Ignore button is left, and nothing remains for the mark-all
    // button to do.
    EXPECT_FALSE(named<CapsuleButton>(screen, "Ignore"));
    EXPECT_TRUE(shows(screen, answered.detail + " \u00B7 ignored"));
    EXPECT_FALSE(screen.markAllButton()->isEnabled());
}

TEST(AlertsScreen, AMenuChoiceStoresOnlyThatValue)
{
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture("calm.json"), folder.path());
    AlertsScreen screen(model.model());
    InlinePopUp* cpu = named<InlinePopUp>(screen, "80%");
    ASSERT_TRUE(cpu);
    ASSERT_EQ(cpu->items().size(), 5u);
    EXPECT_EQ(cpu->items()[4].title, "400%");
    // Runs the fifth item's action directly, without opening the menu.
    cpu->items()[4].action();
    settle();
    // The comparison covers the whole rule, so it also proves that the switch and the 120.0 kept
    // their values while 80% became 400.0.
    const AlertRule& stored = model.model().rules().front();
    EXPECT_EQ(stored, (AlertRule{AlertRule::ID::cpuApp, true, 400.0, 120.0}));
    EXPECT_TRUE(named<InlinePopUp>(screen, "400%"));
}

TEST(AlertsScreen, TheHungRuleSaysWhyLinuxCantWatchForIt)
{
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture("calm.json"), folder.path());
    // The translations are shared by the whole process. They are set before the screen is built,
    // and cleared once the texts are copied, so that other tests don't see the Linux wording.
    LinuxEnglish::use();
    AlertsScreen screen(model.model());
    std::vector<std::string> shown = texts(screen);
    StringCatalogue::setTranslations({});
    EXPECT_TRUE(std::count(shown.begin(), shown.end(),
                           "Linux doesn't report apps that stop responding"));
    for (const std::string& text : shown)
        EXPECT_EQ(text.find("later update"), std::string::npos) << text;
}

TEST(AlertsScreen, TheHungRuleIsOffAndFixedWhileItsFeatureIsOff)
{
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture("calm.json"), folder.path());
    AlertsScreen screen(model.model());
    ToggleSwitch* hung = named<ToggleSwitch>(screen, "An app stops responding");
    ASSERT_TRUE(hung);
    // The stored rule stays on while its switch shows off and can't be changed: the screen masks
    // the rule without rewriting it.
    EXPECT_TRUE(model.model().rules()[4].enabled);
    EXPECT_FALSE(hung->isChecked());
    EXPECT_FALSE(hung->isEnabled());
    EXPECT_TRUE(shows(screen, "Arrives in a later update"));

    // Another rule's switch changes the stored rule, and the redrawn switch shows it.
    ToggleSwitch* heat = named<ToggleSwitch>(screen, "Your Mac gets hot");
    ASSERT_TRUE(heat);
    heat->click();
    settle();
    EXPECT_FALSE(model.model().rules()[2].enabled);
    EXPECT_EQ(model.model().rules()[2].threshold, 95.0);
    EXPECT_FALSE(named<ToggleSwitch>(screen, "Your Mac gets hot")->isChecked());
}

TEST(AlertsScreen, AnUnreadableDoNotDisturbOffersToReadItAgain)
{
    // The fixture has no Focus reader, so the state cannot be read.
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture("calm.json"), folder.path());
    AlertsScreen screen(model.model());
    settle();
    EXPECT_EQ(screen.focusState(), FocusState::unreadable);
    EXPECT_TRUE(shows(screen, "macOS hasn't let Quorvel see your Focus yet, so banners still show."));
    CapsuleButton* allow = named<CapsuleButton>(screen, "Allow\u2026");
    ASSERT_TRUE(allow);
    // Counted just before the click, so the test doesn't depend on how many reads building the
    // screen took.
    const int reads = screen.focusReads();
    allow->click();
    settle();
    EXPECT_EQ(screen.focusReads(), reads + 1);

    // Pausing off: neither the note nor the button.
    named<ToggleSwitch>(screen, "Pause during Focus")->click();
    settle();
    EXPECT_FALSE(model.model().pauseDuringFocus());
    EXPECT_FALSE(named<CapsuleButton>(screen, "Allow\u2026"));
    EXPECT_FALSE(shows(screen, "macOS hasn't let Quorvel see your Focus yet, so banners still show."));
}

} // namespace
} // namespace quorvel
