// The popover's words: headline, culprit row, short titles, tiles and the busy rows.

#include "QuorvelApp/MenuBar/PopoverContent.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Builds the lookup through which the content turns a finding's group id into a group. The closure
// holds its own copy of the list, so it stays valid after the vector passed at the call is gone.
PopoverContent::GroupLookup rows(std::vector<AppGroup> groups)
{
    return [groups](const std::optional<std::string>& id) -> std::optional<AppGroup> {
        for (const AppGroup& group : groups)
            if (id && group.id == *id)
                return group;
        // An empty id and an id that no group carries both end here, so the caller sees the same
        // result for either.
        return std::nullopt;
    };
}

TEST(PopoverContent, HeadlineLosesOnePeriod)
{
    EXPECT_EQ(PopoverContent::headlineText("Taking a first look at your Mac."), "Taking a first look at your Mac");
    // One dot comes off the end, not the whole run: three dots become two.
    EXPECT_EQ(PopoverContent::headlineText("Wait..."), "Wait..");
    EXPECT_EQ(PopoverContent::headlineText("No period"), "No period");
}

TEST(PopoverContent, ShortTitles)
{
    // This action and the next are of the same kind, so the word Tab in the short title has to
    // come from the title's text.
    FixAction tab{FixAction::QuitProcess{}, "Quit the Busy Tab", std::nullopt};
    FixAction process{FixAction::QuitProcess{}, "Quit Helper", std::nullopt};
    FixAction app{FixAction::QuitApp{"app:/x", 3}, "Quit Mail", std::nullopt};
    FixAction storage{FixAction::ShowStorage{}, "Open Storage", std::nullopt};
    EXPECT_EQ(PopoverContent::shortTitle(tab), "Quit Tab");
    EXPECT_EQ(PopoverContent::shortTitle(process), "Quit");
    EXPECT_EQ(PopoverContent::shortTitle(app), "Quit");
    EXPECT_EQ(PopoverContent::shortTitle(storage), "Open");
}

TEST(PopoverContent, CulpritRowTable)
{
    AppGroup mail;
    mail.id = "app:/usr/share/applications/mail.desktop";
    mail.kind = AppGroup::Kind::app;
    mail.bundlePath = "/usr/share/applications/mail.desktop";
    AppGroup system;
    system.id = "macos.kernel";
    system.kind = AppGroup::Kind::subsystem;

    Verdict verdict = Verdict::starting();
    verdict.state = HealthState::needsLook;
    Finding finding;
    finding.groupID = mail.id;
    finding.groupName = "Mail";
    finding.shortText = "Using 80% of your Mac";
    finding.action = FixAction{FixAction::QuitApp{mail.id, 10}, "Quit Mail", std::nullopt};
    verdict.primary = finding;

    // The lookup finds mail and its kind is app, so the row carries the bundle path. The action
    // supplies the button, with Quit Mail cut down to Quit.
    PopoverContent content = PopoverContent::make(verdict, Snapshot(), true, rows({mail, system}));
    ASSERT_TRUE(content.culprit);
    EXPECT_EQ(content.word, "Needs a look");
    EXPECT_FALSE(content.culprit->isThisMac);
    EXPECT_EQ(content.culprit->bundlePath, mail.bundlePath);
    EXPECT_EQ(content.culprit->button, PopoverContent::Culprit::Button::fix);
    EXPECT_EQ(content.culprit->buttonTitle, "Quit");

    // With the action gone but the id still set, the button changes from fix to show. The name
    // survives the empty lookup because it comes from the finding, not from the group.
    verdict.primary->action.reset();
    content = PopoverContent::make(verdict, Snapshot(), true, rows({}));
    EXPECT_TRUE(content.culprit->isThisMac) << "a group gone from the snapshot shows this computer";
    EXPECT_EQ(content.culprit->name, "Mail");
    EXPECT_EQ(content.culprit->button, PopoverContent::Culprit::Button::show);

    // This id is found, unlike the one before, so here the group's kind alone leads to the same
    // result.
    verdict.primary->groupID = system.id;
    content = PopoverContent::make(verdict, Snapshot(), true, rows({system}));
    EXPECT_TRUE(content.culprit->isThisMac) << "a subsystem shows this computer";

    // Without an id there is no group for a show button to open, and without a name the row needs
    // a general one.
    verdict.primary->groupID.reset();
    verdict.primary->groupName.reset();
    content = PopoverContent::make(verdict, Snapshot(), true, rows({}));
    EXPECT_EQ(content.culprit->name, "Your Mac");
    EXPECT_EQ(content.culprit->button, PopoverContent::Culprit::Button::none);

    EXPECT_FALSE(PopoverContent::make(Verdict::starting(), Snapshot(), false, rows({})).culprit);
}

TEST(PopoverContent, TilesAndBusyRows)
{
    Snapshot snapshot;
    snapshot.system.cpu.total = 9.6;
    // The suffix keeps the shift in 64 bits: 8 times 2^30 is 2^33, which does not fit a 32-bit
    // int. The tile counts a GB as 2^30 bytes, hence 8.0.
    snapshot.system.memory.used = 8ull << 30;
    snapshot.system.heat.cpuCelsius = 61.5;
    for (int i = 0; i < 3; ++i) {
        NormalBusyItem item;
        item.id = std::to_string(i);
        item.title = "Build " + std::to_string(i);
        item.trailing = "2 min";
        snapshot.normalBusy.push_back(item);
    }
    // Progress is set on the first item alone, so the second row must come out without one.
    snapshot.normalBusy[0].progress = 0.4;

    PopoverContent content = PopoverContent::make(Verdict::starting(), snapshot, true, rows({}));
    ASSERT_EQ(content.tiles.size(), 3u);
    EXPECT_EQ(content.tiles[0], (PopoverContent::Tile{"CPU", "10%"}));
    EXPECT_EQ(content.tiles[1].value, "8.0 GB");
    EXPECT_EQ(content.tiles[2], (PopoverContent::Tile{"Heat", "62\u00B0"}));
    // Three items go in and two rows come out, the first two in their given order.
    ASSERT_EQ(content.busy.size(), 2u);
    EXPECT_EQ(content.busy[1].title, "Build 1");
    EXPECT_FALSE(content.busy[1].progress);
    EXPECT_EQ(content.headline, "Taking a first look at your Mac");

    // 61.4 rounds down to 61 where 61.5 went up to 62. The false passed below blanks the CPU and
    // memory tiles although the snapshot still holds values for both.
    snapshot.system.heat.cpuCelsius = 61.4;
    content = PopoverContent::make(Verdict::starting(), snapshot, false, rows({}));
    EXPECT_EQ(content.tiles[0].value, "\u2013");
    EXPECT_EQ(content.tiles[1].value, "\u2013");
    EXPECT_EQ(content.tiles[2].value, "61\u00B0") << "the heat tile does not wait for data";
    snapshot.system.heat.cpuCelsius.reset();
    EXPECT_EQ(PopoverContent::make(Verdict::starting(), snapshot, true, rows({})).tiles[2].value, "\u2013");
}

} // namespace
} // namespace quorvel
