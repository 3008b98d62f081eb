// Which context-menu items each kind of row offers.

#include "QuorvelApp/Screens/Apps/TableMenus.hpp"
#include "Screens/Apps/TableFixtures.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Flattens a menu to its titles, with "-" for each separator, so one comparison covers the items,
// their order and their grouping. Which action stands behind a titled item isn't compared.
std::vector<std::string> titles(const std::vector<TableMenuItem>& items)
{
    std::vector<std::string> out;
    for (const TableMenuItem& item : items)
        out.push_back(item.action == TableMenuItem::Action::separator ? "-" : item.title);
    return out;
}

using Titles = std::vector<std::string>;

TEST(TableMenus, GroupRowsOfferQuitOnlyForAppsThatMayBeQuit)
{
    AppGroup app = testing::group("a", "Firefox", 2);
    app.bundlePath = "/usr/share/applications/firefox.desktop";
    app.safe.kind = SafeToQuit::saveFirst;
    EXPECT_EQ(titles(TableMenus::groupMenu(app)),
              (Titles{"Quit", "Force Quit\u2026", "-", "Show in Finder", "Copy Info", "Show in History"}));

    // Only the verdict differs from app, so restarts alone doesn't take Quit off a group row,
    // though it does on a process row.
    AppGroup restarts = app;
    restarts.safe.kind = SafeToQuit::restarts;
    EXPECT_EQ(titles(TableMenus::groupMenu(restarts)).front(), "Quit") << "the model explains why it stays";

    // Each of these rows changes one thing in app, so each condition by itself must remove both
    // quit items and the separator after them.
    AppGroup no = app;
    no.safe.kind = SafeToQuit::no;
    AppGroup system = app;
    system.kind = AppGroup::Kind::macOS;
    AppGroup noMain = app;
    noMain.mainPID.reset();
    for (const AppGroup& row : {no, system, noMain})
        EXPECT_EQ(titles(TableMenus::groupMenu(row)), (Titles{"Show in Finder", "Copy Info", "Show in History"}));

    // No bundlePath is set here, and Show in Finder is absent even though the group's one process
    // has a path.
    AppGroup lone = testing::group("exe:/home/a/bin/tool", "tool", 1);
    lone.kind = AppGroup::Kind::unknown;
    EXPECT_EQ(titles(TableMenus::groupMenu(lone)), (Titles{"Copy Info", "Show in History"}));
}

TEST(TableMenus, ProcessRowsOfferQuitOnlyForTheirOwnQuittableProcesses)
{
    ProcessSample process = testing::process(10, "worker");
    GuideEntry restarts;
    restarts.safeToQuit = SafeToQuit::restarts;
    GuideEntry saveFirst;
    saveFirst.safeToQuit = SafeToQuit::saveFirst;
    // Quit is offered without a guide entry too; an entry removes it by its verdict, as restarts
    // does and saveFirst doesn't.
    EXPECT_EQ(titles(TableMenus::processMenu(process, nullptr)), (Titles{"Quit", "-", "Show in Finder", "Copy Info"}));
    EXPECT_EQ(titles(TableMenus::processMenu(process, &saveFirst)).front(), "Quit");
    EXPECT_EQ(titles(TableMenus::processMenu(process, &restarts)), (Titles{"Show in Finder", "Copy Info"}));

    // Changing only the source takes away Quit and its separator; clearing the path as well leaves
    // Copy Info alone.
    ProcessSample helperRead = process;
    helperRead.source = ProcessSample::Source::helper;
    EXPECT_EQ(titles(TableMenus::processMenu(helperRead, nullptr)), (Titles{"Show in Finder", "Copy Info"}));
    helperRead.path.reset();
    EXPECT_EQ(titles(TableMenus::processMenu(helperRead, nullptr)), (Titles{"Copy Info"}));
}

TEST(TableMenus, TheProcessListOffersQuitAndForceQuitForProcessesTheAppReadItself)
{
    ProcessSample process = testing::process(10, "worker");
    // No guide entry is passed to this menu, and its Quit carries an ellipsis, unlike the one in
    // processMenu().
    EXPECT_EQ(titles(TableMenus::processesTableMenu(process)),
              (Titles{"Quit\u2026", "Force Quit\u2026", "-", "Show in Finder", "Copy Info"}));
    process.source = ProcessSample::Source::ps;
    EXPECT_EQ(titles(TableMenus::processesTableMenu(process)), (Titles{"Show in Finder", "Copy Info"}));
    process.path.reset();
    EXPECT_EQ(titles(TableMenus::processesTableMenu(process)), (Titles{"Copy Info"}));
}

} // namespace
} // namespace quorvel
