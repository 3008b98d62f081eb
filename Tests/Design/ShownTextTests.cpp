#include "QuorvelApp/Design/ShownText.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A process may name itself with a line break or a right-to-left override; a label or a table cell shows
// those as escapes, and leaves every other text, right-to-left scripts included, as it is.
TEST(ShownText, ActingCharactersShowAsEscapes)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {QString::fromUtf8("report\u202Efdp.exe"), "report\\u202efdp.exe"},
        {"two\nlines\r", "two\\nlines\\r"},
        {"\x1b[2Jclear", "\\x1b[2Jclear"},
        {QString::fromUtf8("csi\xC2\x9B" "2J sep\u2029"), "csi\\u009b2J sep\\u2029"},
        {QString::fromUtf8("ok\U000E0068\U000E0069\u200B\u200F\u200D\uE000"),
         "ok\\U000e0068\\U000e0069\\u200b\\u200f\\u200d\\ue000"},
        {QString::fromUtf8("Caf\u00e9 \u05e9\u05dc\u05d5\u05dd \U0001F600"), QString::fromUtf8("Caf\u00e9 \u05e9\u05dc\u05d5\u05dd \U0001F600")},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(shownText(text), shown) << text.toStdString();

    TextLabel label(QString::fromUtf8("evil\u202Etxt"), FontStyle{}, DynamicColor{});
    EXPECT_EQ(label.text(), "evil\\u202etxt");
    label.setText("a\nb");
    EXPECT_EQ(label.text(), "a\\nb");
}

} // namespace
} // namespace quorvel
