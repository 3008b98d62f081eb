/*
 * Turns the running counters of /proc/stat into percentages by comparing them with the last ones
 * that parsed. read fetches load and counters, has shares compare the counters with previous_,
 * then stores them for the next call. The load comes from its own file, so it is filled in even
 * when the counters fail.
 */
#include "QuorvelCore/Readers/CPUReader.hpp"

#include "Platform/SysFiles/SysFile.hpp"

#include <charconv>

namespace quorvel {

double readLoad1(const std::string& root)
{
    std::optional<std::string> text = sysfile::read(sysfile::join(root, "proc/loadavg"), 256);
    if (!text)
        return 0;
    double load = 0;
    std::from_chars(text->data(), text->data() + text->size(), load);
    return load;
}

CPUSample CPUReader::shares(const CPUTicks& previous, const CPUTicks& current)
{
    // Both counters are cut to 32 bits before subtracting, so going from 4294967290 to 4 gives 10.
    auto delta = [](std::uint64_t before, std::uint64_t after) {
        return static_cast<double>(static_cast<std::uint32_t>(after) - static_cast<std::uint32_t>(before));
    };
    double busyUser = delta(previous.user, current.user) + delta(previous.nice, current.nice);
    double busySystem = delta(previous.system, current.system);
    double all = busyUser + busySystem + delta(previous.idle, current.idle);
    CPUSample sample;
    // Two equal readings give a sum of 0, which must not become the divisor.
    if (all > 0) {
        sample.total = (busyUser + busySystem) / all * 100;
        sample.user = busyUser / all * 100;
        sample.system = busySystem / all * 100;
    }
    return sample;
}

CPUSample CPUReader::read()
{
    double load1 = readLoad1(root_);
    std::optional<CPUTicks> current;
    if (auto text = sysfile::read(sysfile::join(root_, "proc/stat")))
        current = parseTotalTicks(*text);
    lastReadFailed_ = !current;
    CPUSample sample;
    if (current && previous_)
        sample = shares(*previous_, *current);
    sample.load1 = load1;
    if (current)
        previous_ = current;
    return sample;
}

} // namespace quorvel
