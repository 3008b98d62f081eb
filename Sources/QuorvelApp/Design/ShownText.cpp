#include "QuorvelApp/Design/ShownText.hpp"

#include "QuorvelShared/VisibleText.hpp"

#include <algorithm>

namespace quorvel {

QString shownText(const QString& text)
{
    // Printable ASCII needs no look-up; anything else is judged by the same rules as every other surface.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; }))
        return text;
    const std::string utf8 = text.toStdString();
    if (VisibleText::isPlain(utf8))
        return text;
    return QString::fromStdString(VisibleText::escaped(utf8));
}

} // namespace quorvel
