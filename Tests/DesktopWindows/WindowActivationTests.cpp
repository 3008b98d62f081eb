// Which window "Open in" raises: the topmost one owned by the process or an ancestor, from a stacking list
// and a process tree written by hand; and the walk up the tree ends on loops, at pid 1 and at unreadable
// parents. The live request to the window manager is tried under Xvfb, outside this suite.

#include "Platform/DesktopWindows/WindowActivation.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

namespace quorvel::windowActivation {
namespace {

ParentOf tree(std::map<std::int32_t, std::int32_t> parents)
{
    return [parents](std::int32_t pid) -> std::optional<std::int32_t> {
        auto found = parents.find(pid);
        if (found == parents.end())
            return std::nullopt;
        return found->second;
    };
}

TEST(WindowActivation, LineageWalksUpToButNotIncludingInit)
{
    // agent 500 ← shell 400 ← terminal server 300 ← session manager 200 ← init
    ParentOf parents = tree({{500, 400}, {400, 300}, {300, 200}, {200, 1}});
    EXPECT_EQ(lineage(500, parents), (std::vector<std::int32_t>{500, 400, 300, 200}));
    EXPECT_EQ(lineage(1, parents), std::vector<std::int32_t>{});
    // An unreadable parent ends the walk; a loop (a tree read while it changes) ends it too.
    EXPECT_EQ(lineage(700, parents), (std::vector<std::int32_t>{700}));
    EXPECT_EQ(lineage(10, tree({{10, 11}, {11, 10}})), (std::vector<std::int32_t>{10, 11}));
    // A chain longer than any real one is cut.
    std::map<std::int32_t, std::int32_t> deep;
    for (std::int32_t pid = 2; pid < 1000; ++pid)
        deep[pid + 1] = pid;
    EXPECT_EQ(lineage(999, tree(deep)).size(), 64u);
}

TEST(WindowActivation, TopmostWindowOfTheProcessOrAnAncestor)
{
    const std::vector<std::int32_t> agent{500, 400, 300, 200};
    const std::vector<StackedWindow> stacking{
        {0x100, 300},          // a terminal window, lowest
        {0x200, 999},          // another program
        {0x300, 300},          // the terminal server's top window
        {0x400, std::nullopt}, // a window that names no process
        {0x500, 888},          // topmost, someone else's
    };
    EXPECT_EQ(topmostOwnedBy(stacking, agent), 0x300u);
    EXPECT_EQ(topmostOwnedBy(stacking, {700}), std::nullopt);
    EXPECT_EQ(topmostOwnedBy({}, agent), std::nullopt);
    // The process's own window wins over an ancestor's only by being higher in the stack.
    EXPECT_EQ(topmostOwnedBy({{0x1, 500}, {0x2, 300}}, agent), 0x2u);
}

TEST(WindowActivation, ParentsComeFromProc)
{
    EXPECT_EQ(procParent(static_cast<std::int32_t>(::getpid())), static_cast<std::int32_t>(::getppid()));
    EXPECT_EQ(procParent(0x7ffffff0), std::nullopt);
    EXPECT_FALSE(activate(nullptr, static_cast<std::int32_t>(::getpid())));
}

} // namespace
} // namespace quorvel::windowActivation
