// The string pool: one copy per text, counted holders, ids reused once their text is gone.
#include "QuorvelCore/Sampling/StringPool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::testing {
namespace {

TEST(StringPool, ATextLivesAsLongAsItsLastHolderAndItsIdIsThenReused)
{
    StringPool pool;
    StringPool::Id shared = pool.hold("/usr/bin/sleep");
    EXPECT_EQ(pool.hold("/usr/bin/sleep"), shared);
    EXPECT_EQ(pool.share(shared), shared);
    StringPool::Id empty = pool.hold("");
    EXPECT_NE(empty, StringPool::none); // an empty text is a text, unlike none
    EXPECT_EQ(pool.text(StringPool::none), "");
    EXPECT_EQ(pool.size(), 2u);

    pool.release(shared);
    pool.release(shared);
    EXPECT_EQ(pool.text(shared), "/usr/bin/sleep");
    pool.release(shared);
    EXPECT_EQ(pool.size(), 1u);
    StringPool::Id next = pool.hold("/usr/lib/a/much/longer/path/than/any/short/string/holds");
    EXPECT_EQ(next, shared);
    EXPECT_EQ(pool.text(next), "/usr/lib/a/much/longer/path/than/any/short/string/holds");

    StringPool::Id held = pool.hold("sh");
    pool.replace(held, "sh"); // the same text: its last holder is not let go in between
    EXPECT_EQ(pool.text(held), "sh");
    pool.replace(held, "python3");
    EXPECT_EQ(pool.text(held), "python3");
    EXPECT_EQ(pool.size(), 3u); // "", the long path, python3
}

TEST(StringPool, TextsStayFoundAsThePoolGrowsAndShrinks)
{
    StringPool pool;
    std::vector<StringPool::Id> ids;
    for (int i = 0; i < 5000; ++i)
        ids.push_back(
            pool.hold(i % 2 ? "p" + std::to_string(i) : "/opt/tool/bin/program-" + std::to_string(i)));
    for (int i = 0; i < 5000; i += 3)
        pool.release(ids[static_cast<size_t>(i)]);
    for (int i = 0; i < 5000; ++i) {
        std::string text = i % 2 ? "p" + std::to_string(i) : "/opt/tool/bin/program-" + std::to_string(i);
        if (i % 3 != 0) {
            ASSERT_EQ(pool.text(ids[static_cast<size_t>(i)]), text);
            ASSERT_EQ(pool.hold(text), ids[static_cast<size_t>(i)]);
        } else {
            ASSERT_NE(pool.hold(text), StringPool::none);
        }
    }
}

} // namespace
} // namespace quorvel::testing
