/*
 * Supplies the placeholder verdict, an all-good state without findings or events, built on first
 * use and shared by reference, so its texts keep the language of that moment.
 */
#include "QuorvelCore/Verdict/Verdict.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel {

const Verdict& Verdict::starting()
{
    static const Verdict verdict{HealthState::allGood,
                                 tr("Taking a first look at your Mac."),
                                 tr("This takes a few seconds."),
                                 std::nullopt,
                                 {},
                                 false,
                                 {}};
    return verdict;
}

} // namespace quorvel
