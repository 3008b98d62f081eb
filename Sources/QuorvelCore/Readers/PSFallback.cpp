/*
 * Parses a process listing of pid, CPU figure and resident size in KiB, and keeps the latest good
 * result for a limited time. The refresh callback stores the rows with their time under the mutex,
 * and rows hands out a copy until they pass the maximum age. For example, "12 3,5 2048" becomes
 * pid 12 with CPU 3.5 and 2097152 bytes.
 */
#include "QuorvelCore/Readers/PSFallback.hpp"

#include "QuorvelShared/Json.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace quorvel {

PSFallback::Rows PSFallback::parse(std::string_view output)
{
    Rows rows;
    rows.reserve(800);
    std::string text = json::validUtf8(output);
    std::string_view rest = text;
    while (!rest.empty()) {
        std::string_view line = TextParsing::takeLine(rest);
        std::string_view fields[3];
        int count = 0;
        while (!line.empty()) {
            std::size_t start = line.find_first_not_of(' ');
            if (start == std::string_view::npos)
                break;
            line.remove_prefix(start);
            std::size_t end = line.find(' ');
            if (count < 3)
                fields[count] = line.substr(0, end);
            // Counts past three without storing, so extra columns are ignored and do not reject
            // the line.
            ++count;
            line = end == std::string_view::npos ? std::string_view() : line.substr(end);
        }
        if (count < 3)
            continue;
        std::int32_t pid = 0;
        std::uint64_t kib = 0;
        auto whole = [](std::string_view field, auto& value) {
            auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
            // The whole field must be used up, so header words and values such as "12x" drop the
            // line.
            return error == std::errc() && end == field.data() + field.size();
        };
        if (!whole(fields[0], pid) || !whole(fields[2], kib))
            continue;
        std::string cpuText(fields[1]);
        for (char& c : cpuText)
            if (c == ',')
                c = '.';
        // from_chars ignores the process locale, which a GUI may have set to one with a decimal comma.
        double cpu = 0;
        if (!whole(std::string_view(cpuText), cpu))
            continue;
        // A resident size that would overflow in bytes is saturated, not wrapped.
        std::uint64_t rss = kib > std::numeric_limits<std::uint64_t>::max() / 1024
                                ? std::numeric_limits<std::uint64_t>::max()
                                : kib * 1024;
        // A pid listed twice keeps its last row.
        rows[pid] = Row{cpu, rss};
    }
    return rows;
}

void PSFallback::refresh()
{
    runner_.start({options_.toolPath, options_.arguments, options_.timeoutSeconds},
                  [this](const ChildProcess::Result& result) {
                      // A failed or stopped run leaves the previous rows, which then age out.
                      if (!result.succeeded())
                          return;
                      // Parsing happens before the lock is taken, so readers wait only for the
                      // move.
                      Rows parsed = parse(result.output);
                      std::lock_guard lock(mutex_);
                      rows_ = std::move(parsed);
                      rowsAt_ = clock_->uptime();
                  });
}

PSFallback::Rows PSFallback::rows() const
{
    std::lock_guard lock(mutex_);
    // Age is checked on reading, so old rows disappear even if no further run succeeds. They stay
    // stored, and rowsAt still reports their time.
    if (!rowsAt_ || clock_->uptime() - *rowsAt_ > options_.maxAgeSeconds)
        return {};
    return rows_;
}

std::optional<double> PSFallback::rowsAt() const
{
    std::lock_guard lock(mutex_);
    return rowsAt_;
}

} // namespace quorvel
