/*
 * Checks the identity note, which names a program's team and identifier, in its text form, in the
 * running test program and in files that carry none. When the build has a team, IdentityNote::own
 * and HelperSecurity::ownTeamID have to report that same team.
 */
#include "QuorvelShared/HelperSecurity.hpp"
#include "QuorvelShared/IdentityNote.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(IdentityNote, ParsesOnlyTheTwoExpectedLines)
{
    EXPECT_EQ(IdentityNote::parse("team=AB12\nidentifier=app.vennicot.Quorvel\n"),
              (IdentityNote{"AB12", "app.vennicot.Quorvel"}));
    // In order: empty text, a missing line, an empty team, a space in the team, swapped lines, a
    // third line and a quote in the team.
    const char* bad[] = {"", "team=AB12\n", "team=\nidentifier=x\n", "team=A B\nidentifier=x\n",
                         "identifier=x\nteam=AB12\n", "team=AB12\nidentifier=x\nextra=1\n",
                         "team=AB\"12\nidentifier=x\n"};
    for (const char* text : bad)
        EXPECT_FALSE(IdentityNote::parse(text)) << text;
}

TEST(IdentityNote, ThisTestProgramCarriesTheBuildsTeam)
{
    std::string team = QUORVEL_TEAM;
    if (team.empty()) {
        EXPECT_FALSE(IdentityNote::own());
        EXPECT_FALSE(HelperSecurity::ownTeamID());
        return;
    }
    EXPECT_EQ(IdentityNote::own(), (IdentityNote{team, "app.vennicot.tests"}));
    EXPECT_EQ(HelperSecurity::ownTeamID(), team);
}

TEST(IdentityNote, FilesThatAreNotProgramsOrLackTheNoteHaveNone)
{
    quorvel::testing::TemporaryFolder folder;
    EXPECT_FALSE(IdentityNote::readFile(folder.write("text", "team=AB12\nidentifier=x\n")));
    // Six bytes, the ELF magic and two more, so the file ends before its header does. The literal
    // is split because "\x7fE" would read the E as another hex digit.
    EXPECT_FALSE(IdentityNote::readFile(folder.write("short-elf", "\x7f" "ELF\x02\x01")));
    EXPECT_FALSE(IdentityNote::readFile("/bin/sh"));
    EXPECT_FALSE(IdentityNote::readFile(folder.path("missing")));
}
