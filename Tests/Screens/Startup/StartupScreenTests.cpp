/*
 * Drives the startup screen's real widgets while reading, switching and trashing go to a
 * FakeStartup. StartupHarness puts the fake into the services, builds the model and then the
 * screen, and settles so that the first read is done. A test then clicks, answers the recorded
 * dialog and settles again. The fake's items are the system's truth, so a change shows on the
 * screen after the list is read again, and the read count tells whether that happened.
 */
#include "QuorvelApp/Screens/Startup/StartupScreen.hpp"

#include "AppModel/ModelHarness.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/LinkButton.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ModelHarness;
using Scope = StartupItem::Scope;

template <class Widget> std::vector<Widget*> all(const QWidget& screen)
{
    std::vector<Widget*> found;
    // The harness doesn't show the screen, so isVisible would be false for every child.
    // isVisibleTo asks whether the child would be seen if the screen were, which leaves out folded
    // or hidden rows.
    for (QWidget* child : screen.findChildren<QWidget*>())
        if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isVisibleTo(&screen))
            found.push_back(widget);
    return found;
}

// The whole text of one label has to match; a part of it isn't enough.
bool shows(const QWidget& screen, const std::string& text)
{
    for (const TextLabel* label : all<TextLabel>(screen))
        if (label->text().toStdString() == text)
            return true;
    return false;
}

// Looks at the accessible name too, which is how a switch is found by "Chat starts with your Mac".
// Gives the first visible match, or null.
template <class Button> Button* named(const QWidget& screen, const QString& name)
{
    for (Button* button : all<Button>(screen))
        if (button->text() == name || button->accessibleName() == name)
            return button;
    return nullptr;
}

// The machine's startup items as a test sets them, and what the screen asked to change.
struct FakeStartup {
    std::vector<StartupItem> items;
    // When false, a switch request is still recorded but refused, and items stay as they are.
    bool accept = true;
    std::vector<std::pair<bool, std::string>> switched;
    std::vector<std::string> trashed;
    // Tells a fresh read of the list from a mere redraw.
    int reads = 0;

    void install(AppServices& services)
    {
        // The lambdas hold this, so the fake has to stay where it is for as long as the services
        // may be called.
        services.readStartupItems = [this] {
            ++reads;
            return items;
        };
        services.setStartupItemEnabled = [this](bool enabled, const StartupItem& item) {
            switched.emplace_back(enabled, item.label);
            if (accept)
                for (StartupItem& known : items)
                    if (known.label == item.label)
                        known.isDisabled = !enabled;
            return accept;
        };
        services.trashStartupItem = [this](const StartupItem& item) {
            trashed.push_back(item.label);
            // Every removal fails and the item stays in the list, so this fake covers the failure
            // path.
            return false;
        };
    }
};

StartupItem item(std::string label, Scope scope = Scope::userAgent)
{
    StartupItem made;
    made.label = label;
    made.displayName = label;
    made.plistPath = "/home/al/.config/autostart/" + label + ".desktop";
    made.scope = scope;
    return made;
}

struct StartupHarness {
    explicit StartupHarness(std::vector<StartupItem> items)
    {
        startup.items = std::move(items);
        AppServices services = harness.services();
        // The fake has to be in place before build, because the services are handed over there.
        startup.install(services);
        harness.build(std::move(services));
        screen = std::make_unique<StartupScreen>(*harness.model);
        settle();
    }
    void settle()
    {
        harness.main.runPending();
        QCoreApplication::processEvents();
        // processEvents leaves out deleteLater requests made outside an event loop. Sending them
        // here removes replaced widgets, so that a search doesn't find an old row beside its new
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ModelHarness harness;
    FakeStartup startup;
    // Made in the constructor body, once the model exists. As the last member it is destroyed
    // first, before the model it refers to.
    std::unique_ptr<StartupScreen> screen;
};

TEST(StartupScreen, TheSwitchShowsTheSystemsStateNotTheClick)
{
    StartupHarness h({item("Chat")});
    EXPECT_EQ(h.harness.model->startupCount(), 1);
    ToggleSwitch* toggle = named<ToggleSwitch>(*h.screen, "Chat starts with your Mac");
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isChecked());

    // Cancelled: the switch never moved, and nothing is read again.
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_EQ(h.harness.dialogs.shown.size(), 1u);
    EXPECT_EQ(h.harness.dialogs.shown.back().title, "Stop Chat starting with your Mac?");
    h.harness.dialogs.answer(false);
    h.settle();
    EXPECT_TRUE(h.startup.switched.empty());
    EXPECT_EQ(h.startup.reads, 1);

    // Confirmed and accepted: still on until the list is read again, then off.
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());
    h.harness.dialogs.answer(true);
    // Checked before settling: the answer itself calls the service, while the new read waits for
    // settle.
    ASSERT_EQ(h.startup.switched.size(), 1u);
    EXPECT_EQ(h.startup.switched[0], std::make_pair(false, std::string("Chat")));
    h.settle();
    EXPECT_EQ(h.startup.reads, 2);
    // Looked up afresh, because the second read may have replaced the row and its switch.
    toggle = named<ToggleSwitch>(*h.screen, "Chat starts with your Mac");
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isChecked());
}

TEST(StartupScreen, ARefusedSwitchSaysSoAndReadsNothing)
{
    StartupHarness h({item("Chat")});
    // The first read has already happened inside the harness, so this affects just the switch
    // request.
    h.startup.accept = false;
    named<ToggleSwitch>(*h.screen, "Chat starts with your Mac")->click();
    h.harness.dialogs.answer(true);
    h.settle();
    EXPECT_EQ(h.harness.model->toast(), "macOS didn't accept that change.");
    EXPECT_EQ(h.startup.reads, 1);
    EXPECT_TRUE(named<ToggleSwitch>(*h.screen, "Chat starts with your Mac")->isChecked());
}

TEST(StartupScreen, EveryUserSectionFoldsAfterSixUntilShowAll)
{
    std::vector<StartupItem> machine;
    for (int i = 0; i < 7; ++i)
        machine.push_back(item("unit" + std::to_string(i) + ".service", Scope::systemDaemon));
    StartupHarness h(machine);
    // Each row carries one StatusWord, so counting them counts the rows. Seven items against a
    // limit of six leave one hidden, hence "1 more" below.
    EXPECT_EQ(all<StatusWord>(*h.screen).size(), 6u + 1u); // six rows, and the header's own status
    EXPECT_TRUE(shows(*h.screen, "1 more"));
    LinkButton* showAll = named<LinkButton>(*h.screen, "Show All");
    ASSERT_TRUE(showAll);
    showAll->click();
    h.settle();
    EXPECT_EQ(all<StatusWord>(*h.screen).size(), 7u + 1u);
    EXPECT_FALSE(shows(*h.screen, "1 more"));
}

TEST(StartupScreen, FailedRemovalsSayHowAndStillReadAgain)
{
    StartupItem gone = item("gone");
    gone.programPath = "/home/al/bin/gone";
    gone.programExists = false;
    StartupItem gone2 = gone;
    // emplace returns the new text, so one statement sets both the display name and the label.
    // They have to differ from the first item's, or the list of trashed labels couldn't tell the
    // two apart.
    gone2.label = gone2.displayName.emplace("gone2");
    StartupHarness h({gone, gone2});
    EXPECT_TRUE(shows(*h.screen, "Left over from deleted apps"));
    CapsuleButton* removeAll = named<CapsuleButton>(*h.screen, "Remove All 2");
    ASSERT_TRUE(removeAll);
    removeAll->click();
    EXPECT_EQ(h.harness.dialogs.shown.back().title, "Remove 2 leftovers?");
    h.harness.dialogs.answer(true);
    h.settle();
    // The first failure doesn't stop the run: the second item is tried as well.
    EXPECT_EQ(h.startup.trashed, (std::vector<std::string>{"gone", "gone2"}));
    EXPECT_EQ(h.harness.model->toast(), "Some couldn't be moved. Show them in Finder to remove them.");
    // Unlike a refused switch, a failed removal still reads the list again, since some of the
    // items may have gone.
    EXPECT_EQ(h.startup.reads, 2);
}

TEST(StartupScreen, TheLoginItemsRowNeedsAKnownSettingsProgram)
{
    StartupHarness without({item("Chat")});
    EXPECT_FALSE(named<CapsuleButton>(*without.screen, "Open Login Items"));

    // Built by hand, because the settings program has to be in the services before the model is
    // built and StartupHarness leaves no room for that.
    ModelHarness harness;
    AppServices services = harness.services();
    services.autostartSettings = std::vector<std::string>{"/usr/bin/gnome-session-properties"};
    harness.build(std::move(services));
    StartupScreen screen(*harness.model);
    CapsuleButton* open = named<CapsuleButton>(screen, "Open Login Items");
    ASSERT_TRUE(open);
    open->click();
    ASSERT_EQ(harness.workspace.launched.size(), 1u);
    // The stored command, here a program without arguments, is launched exactly as it was given.
    EXPECT_EQ(harness.workspace.launched[0], (std::vector<std::string>{"/usr/bin/gnome-session-properties"}));
}

} // namespace
} // namespace quorvel
