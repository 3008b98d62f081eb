#pragma once

#include <string>

namespace quorvel {

// Why the power log could not be read or imported. The reader gives the last three; the import adds the
// first two.
struct PowerLogFailure {
    enum class Kind { tooLittle, flagOff, unreadable, tableMissing, columnsMissing };

    Kind kind = Kind::unreadable;
    // For tooLittle: the hours of log found.
    double hours = 0;

    static PowerLogFailure tooLittle(double hours) { return {Kind::tooLittle, hours}; }

    // The case name, with the hours for tooLittle ("tooLittle(hours: 23.9)"); used in log lines and as the
    // reason a feature switch goes off.
    std::string description() const;

    bool operator==(const PowerLogFailure&) const = default;
};

} // namespace quorvel
