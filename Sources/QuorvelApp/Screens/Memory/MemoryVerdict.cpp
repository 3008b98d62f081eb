/*
 * Turns recorded pressure minutes and the current pressure into the header's status, title and
 * detail. The status follows the present level alone, whatever the history says. The title and
 * detail describe the present until a full day of minutes exists, and after that they judge the
 * whole range. Everything is worked out once in the constructor, and the result is then only read
 * through header().
 */
#include "QuorvelApp/Screens/Memory/MemoryVerdict.hpp"

#include "QuorvelApp/Design/WholeNumber.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>

namespace quorvel {

namespace {

void setStatus(PartHeaderContent& header, MemoryPressure now)
{
    switch (now) {
    case MemoryPressure::normal:
        header.status = tr("Normal"), header.tone = Tone::ok;
        return;
    case MemoryPressure::warning:
        header.status = tr("Getting tight"), header.tone = Tone::warn;
        return;
    case MemoryPressure::critical:
        header.status = tr("Out of room"), header.tone = Tone::bad;
        return;
    }
}

std::string presentTitle(MemoryPressure now)
{
    switch (now) {
    case MemoryPressure::normal: return tr("Memory is fine right now.");
    case MemoryPressure::warning: return tr("Memory is getting tight right now.");
    case MemoryPressure::critical: return tr("Your Mac is out of memory right now.");
    }
    return {};
}

} // namespace

// The cutoff is 99.4, so a rounded figure cannot claim 100 beside a sentence about tight minutes.
// With 1435 normal and 5 warning minutes the share is about 99.65, which gives "99".
std::string MemoryVerdict::greenFigure(double green, long long tight)
{
    if (green > 99.4 && tight > 0)
        return "99";
    return std::to_string(wholeNumber::rounded(green));
}

MemoryVerdict::MemoryVerdict(PressureMinutes minutes, MemoryPressure now, std::string rangePhrase)
{
    setStatus(header_, now);
    // Negative counts become zero, so they cannot shrink the sum or push the share outside 0 to
    // 100.
    const long long normal = std::max(minutes.normal, 0LL);
    const long long warning = std::max(minutes.warning, 0LL);
    const long long critical = std::max(minutes.critical, 0LL);
    const long long m = normal + warning + critical;
    const long long t = warning + critical;
    // With no minutes the share is 0, but it is never shown, because the branch below then picks
    // the sentence without a figure.
    const double g = m > 0 ? double(normal) / double(m) * 100 : 0;

    if (m < fullDay) {
        header_.title = presentTitle(now);
        header_.detail = m < someHours
                             ? tr("Whether you need more memory takes a few days of your normal use to answer. "
                                  "Quorvel has only just started watching.")
                             : trf("Whether you need more memory takes a few days of your normal use to answer. So "
                                   "far pressure has been green %lld%% of the time.",
                                   wholeNumber::rounded(g));
        return;
    }
    const std::string green = greenFigure(g, t);
    const std::string tightFor = Format::duration(double(t) * 60);
    // Critical time above one percent is enough by itself, however green the rest was. Of 1440
    // minutes, 15 critical ones pass (1500 > 1440) and 14 do not (1400).
    if (critical * 100 > m || g < 80) {
        header_.title = tr("More memory would help.");
        header_.detail = trf("Pressure was green only %@%% of the %@. It was tight for %@, and that is when a Mac "
                             "feels slow. Keeping fewer apps open helps too.",
                             green, rangePhrase, tightFor);
    } else if (g >= 95) {
        header_.title = tr("You don't need more memory.");
        header_.detail = t > 0 ? trf("Pressure stayed green %@%% of the %@. It was tight for %@ in total.", green,
                                     rangePhrase, tightFor)
                               : trf("Pressure stayed green for the whole of the %@.", rangePhrase);
    } else {
        header_.title = tr("You're close to this Mac's limit.");
        header_.detail = trf("Pressure stayed green %@%% of the %@ and was tight for %@. It copes, with little room "
                             "to spare.",
                             green, rangePhrase, tightFor);
    }
}

} // namespace quorvel
