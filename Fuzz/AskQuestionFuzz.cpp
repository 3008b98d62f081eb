// libFuzzer target: a typed question and a reworded answer, both outside input. The bytes are read as a
// question (period, program name, keyword lists) at a fixed moment in a zone with daylight-saving changes,
// and as a rewording and as facts for the answer validator.

#include "QuorvelCore/Ask/AnswerValidator.hpp"
#include "QuorvelCore/Ask/AskEngine.hpp"
#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Ask/AskWords.hpp"
#include "QuorvelCore/Clock/ZonedCalendar.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    using namespace quorvel;
    static const std::unique_ptr<ZonedCalendar> berlin = ZonedCalendar::named("Europe/Berlin");
    const double now = 1774789200; // 29 March 2026, 15:00 in Berlin, the day the clocks change
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string question = AskText::lowered(text);
    if (auto period = AskEngine::period(question, now, *berlin)) {
        if (!(period->from < period->to) || period->to > now)
            __builtin_trap();
    }
    (void)AskEngine::programName(question);
    (void)AskWords::has(question, AskWords::rightNow());
    (void)AskText::characterCount(text);

    const std::string facts = "Right now Safari is using 12% of your Mac and 1.5 GB at 14:30.";
    (void)AnswerValidator::accepts(text, facts);
    (void)AnswerValidator::accepts(facts, text);
    return 0;
}
