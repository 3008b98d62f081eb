#pragma once
// Whether this machine needs more memory, from how many recorded minutes of the chosen range memory pressure
// spent at each level, and what the pressure is right now. A value computed on every redraw of the Memory
// screen; its three outputs fill the screen's header unchanged.

#include "QuorvelApp/Screens/PartScreens/PartHeaderContent.hpp"
#include "QuorvelCore/History/HistoryQueryResults.hpp"
#include "QuorvelCore/Model/MemoryPressure.hpp"

#include <string>

namespace quorvel {

class MemoryVerdict {
public:
    // A full day of recorded minutes answers the question; less describes the present.
    static constexpr long long fullDay = 1440;
    static constexpr long long someHours = 180;

    MemoryVerdict(PressureMinutes minutes, MemoryPressure now, std::string rangePhrase);

    const PartHeaderContent& header() const { return header_; }

    // The green share as written in sentences: 99 rather than 100 when any minute was tight.
    static std::string greenFigure(double green, long long tight);

private:
    PartHeaderContent header_;
};

} // namespace quorvel
