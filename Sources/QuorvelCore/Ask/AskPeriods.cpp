// Periods named in questions ("last night", "yesterday at 3pm", "下午3点") and the clock and day words
// answers name times with.

#include "QuorvelCore/Ask/AskEngine.hpp"

#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Ask/AskWords.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

#include <cmath>
#include <cstdio>

namespace quorvel {

namespace {

// A clock time read from a question: whole hours and minutes as written (minutes may exceed 59).
struct ClockTime {
    int hour = 0;
    int minutes = 0;
    // Kept in whole seconds, so "at 1:40" is 01:40 and not a hair before it.
    double secondsIntoDay() const { return hour * 3600.0 + minutes * 60.0; }
};

// The runs of number characters in a text that read as whole numbers, in order.
std::vector<int> numbersIn(std::string_view text)
{
    std::vector<int> numbers;
    std::string run;
    auto finish = [&] {
        bool plainDigits =
            !run.empty() && run.size() <= 9 && run.find_first_not_of("0123456789") == std::string::npos;
        if (plainDigits)
            numbers.push_back(std::stoi(run));
        run.clear();
    };
    for (const std::string& character : AskText::characters(text)) {
        if (AskText::isNumber(character))
            run += character;
        else
            finish();
    }
    finish();
    return numbers;
}

// "at 3pm", "around 9:30", "about 12 am": am and pm are read only here.
std::optional<ClockTime> clockAfterAtWord(const std::string& question)
{
    std::string alternatives = AskWords::regexAlternatives(AskWords::at());
    std::optional<AskText::Match> match =
        AskText::firstMatch("(" + alternatives + ")\\s+(\\d{1,2})(:(\\d{2}))?\\s*(am|pm)?", question);
    if (!match)
        return std::nullopt;
    std::string rest = AskText::replacingFirst("^(" + alternatives + ")\\s+", match->text, "");
    std::vector<int> numbers = numbersIn(rest);
    if (numbers.empty() || numbers.front() > 24)
        return std::nullopt;
    ClockTime time{numbers.front(), numbers.size() > 1 ? numbers[1] : 0};
    bool pm = rest.find("pm") != std::string::npos;
    bool am = rest.find("am") != std::string::npos;
    if (pm && time.hour < 12)
        time.hour += 12;
    if (time.hour == 12 && am)
        time.hour = 0;
    return time;
}

// "3:30", "15：00", "3点", "下午3点": the afternoon words of Chinese and Japanese move the hour past noon.
std::optional<ClockTime> clockWithColonOrHourSign(const std::string& question)
{
    std::optional<AskText::Match> match =
        AskText::firstMatch("(\\d{1,2})\\s*(?::|：)\\s*(\\d{2})|(\\d{1,2})\\s*(?:点|點|時)", question);
    if (!match)
        return std::nullopt;
    std::vector<int> numbers = numbersIn(match->text);
    if (numbers.empty() || numbers.front() > 24)
        return std::nullopt;
    ClockTime time{numbers.front(), numbers.size() > 1 ? numbers[1] : 0};
    bool afternoon = question.find("下午") != std::string::npos ||
                     question.find("晚上") != std::string::npos || question.find("午後") != std::string::npos;
    if (afternoon && time.hour < 12)
        time.hour += 12;
    return time;
}

// A named part of a day: the words that name it, the day it falls on and its hours.
struct NamedPart {
    const std::vector<std::string>& words;
    bool onYesterday;
    std::optional<std::pair<double, double>> hours;
    const char* name;
};

} // namespace

std::optional<AskEngine::Period> AskEngine::period(const std::string& question, double now,
                                                   const Calendar& calendar)
{
    std::optional<double> today = calendar.startOfDay(now);
    if (!today)
        return std::nullopt;
    std::optional<double> day;
    std::optional<std::pair<double, double>> hours;
    std::string words;

    // Later matches replace earlier ones: "yesterday morning" is this morning.
    const NamedPart parts[] = {
        {AskWords::yesterday(), true, std::nullopt, "yesterday"},
        {AskWords::lastNight(), true, std::pair{20.0, 30.0}, "last night"},
        {AskWords::thisMorning(), false, std::pair{5.0, 12.0}, "this morning"},
        {AskWords::thisAfternoon(), false, std::pair{12.0, 18.0}, "this afternoon"},
        {AskWords::thisEvening(), false, std::pair{18.0, 24.0}, "this evening"},
    };
    for (const NamedPart& part : parts) {
        if (!AskWords::has(question, part.words))
            continue;
        day = part.onYesterday ? calendar.addingDays(*today, -1) : today;
        hours = part.hours;
        words = tr(part.name);
    }
    if (!day && AskWords::has(question, AskWords::today())) {
        day = today;
        words = tr("today");
    }

    std::optional<ClockTime> time = clockAfterAtWord(question);
    if (!time)
        time = clockWithColonOrHourSign(question);
    if (!day && !time)
        return std::nullopt;

    // Hours are fixed 3600-second steps from the start of the day, also on a day when the clocks change.
    double base = day.value_or(*today);
    Period period;
    if (time) {
        double moment = base + time->secondsIntoDay();
        period.from = moment - 2700;
        period.to = moment + 2700;
        period.words = trf("%@ around %@", words.empty() ? tr("today") : words, clock(moment, calendar));
    } else if (hours) {
        period.from = base + hours->first * 3600;
        period.to = base + hours->second * 3600;
        period.words = words;
    } else {
        period.from = base;
        period.to = base + 86400;
        period.words = words;
    }
    period.to = std::min(period.to, now);
    if (!(period.from < period.to))
        return std::nullopt;
    return period;
}

std::string AskEngine::clock(double date, const Calendar& calendar)
{
    int hour = 0;
    int minute = 0;
    if (std::optional<int> offset = calendar.secondsFromUTC(date); offset && std::isfinite(date)) {
        double secondsIntoDay = std::fmod(std::floor(date) + *offset, 86400.0);
        if (secondsIntoDay < 0)
            secondsIntoDay += 86400;
        hour = static_cast<int>(secondsIntoDay / 3600);
        minute = static_cast<int>(std::fmod(secondsIntoDay, 3600.0) / 60);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

std::string AskEngine::day(double date, double now, const Calendar& calendar)
{
    std::optional<double> dateDay = calendar.startOfDay(date);
    std::optional<double> today = calendar.startOfDay(now);
    if (!dateDay || !today)
        return tr("today");
    // Both are local midnights, a whole number of days apart give or take a clock change.
    long long days = std::llround((*today - *dateDay) / 86400.0);
    if (days == 0)
        return tr("today");
    if (days == 1)
        return tr("yesterday");

    const Format::DisplayLocale& display = Format::locale();
    icu::Locale locale(display.language == "en" ? "en_US_POSIX" : display.identifier.c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString("EEE"), locale, status);
    int offset = calendar.secondsFromUTC(date).value_or(0);
    formatter.adoptTimeZone(new icu::SimpleTimeZone(offset * 1000, icu::UnicodeString("Local")));
    icu::UnicodeString text;
    formatter.format(date * 1000.0, text);
    std::string name;
    text.toUTF8String(name);
    return U_SUCCESS(status) ? name : tr("today");
}

} // namespace quorvel
