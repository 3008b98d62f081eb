#include "QuorvelApp/Design/ShownText.hpp"

#include "QuorvelShared/VisibleText.hpp"

namespace quorvel {

namespace {

bool acts(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || (unit >= 0x2028 && unit <= 0x202E) ||
           (unit >= 0x2066 && unit <= 0x2069);
}

} // namespace

QString shownText(const QString& text)
{
    bool plain = true;
    for (QChar c : text)
        if (acts(c.unicode())) {
            plain = false;
            break;
        }
    if (plain)
        return text;
    return QString::fromStdString(VisibleText::escaped(text.toStdString()));
}

} // namespace quorvel
