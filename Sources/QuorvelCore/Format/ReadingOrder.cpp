#include "QuorvelCore/Format/ReadingOrder.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string_view>

namespace quorvel {

ReadingOrder::ReadingOrder()
{
    // The C locale (this system's default when LANG is unset) collates every capital before every small
    // letter; people read by the common order.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX")
        locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status))
        collator_.reset();
    else
        collator_->setStrength(icu::Collator::SECONDARY);
}

std::string ReadingOrder::key(const std::string& text) const
{
    if (!collator_)
        return text;
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    int32_t needed = collator_->getSortKey(unicode, nullptr, 0);
    std::string key(static_cast<std::size_t>(std::max(needed, 0)), '\0');
    if (needed > 0)
        collator_->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), needed);
    return key;
}

} // namespace quorvel
