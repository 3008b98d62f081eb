/*
 * Turns the cumulative byte counts printed by a child process into per-process rates. A run
 * started by refresh ends in a callback that parses the output and hands a non-empty table to
 * apply, which compares it with the table before. The first table is only a baseline, so rates
 * need two. The rates, that baseline and its time share one mutex, because the callback works on
 * the runner's thread while others call rates.
 */
#include "QuorvelCore/Readers/NettopReader.hpp"

#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelShared/Json.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <charconv>

namespace quorvel {

std::string NettopReader::defaultToolPath()
{
    std::optional<std::filesystem::path> self = Identifiers::ownExecutable();
    if (!self)
        return "quorvel-nettop";
    std::filesystem::path beside = self->parent_path() / "quorvel-nettop";
    std::error_code ignored;
    // The error_code overload keeps a failed lookup from throwing; it then counts as not found.
    if (std::filesystem::exists(beside, ignored))
        return beside.string();
    // A developer command in the build tree uses the tool of the bundle its build wrote.
    if (auto contents = Identifiers::buildTreeBundleContents())
        return (*contents / "MacOS" / "quorvel-nettop").string();
    return beside.string();
}

NettopReader::Table NettopReader::parse(std::string_view output)
{
    Table table;
    // The views below point into this copy, so it has to outlive the loop.
    std::string text = json::validUtf8(output);
    std::string_view rest = text;
    while (!rest.empty()) {
        std::string_view line = TextParsing::takeLine(rest);
        if (line.empty())
            continue;
        std::vector<std::string_view> fields;
        while (true) {
            std::size_t comma = line.find(',');
            fields.push_back(line.substr(0, comma));
            if (comma == std::string_view::npos)
                break;
            line = line.substr(comma + 1);
        }
        if (fields.size() < 3)
            continue;
        // The last dot is taken because a process name may hold dots itself: "my.app.42" gives pid
        // 42.
        std::size_t dot = fields[0].rfind('.');
        if (dot == std::string_view::npos)
            continue;
        auto whole = [](std::string_view field, auto& value) {
            auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
            return !field.empty() && error == std::errc() && end == field.data() + field.size();
        };
        std::int32_t pid = 0;
        std::uint64_t in = 0;
        std::uint64_t out = 0;
        if (!whole(fields[0].substr(dot + 1), pid) || !whole(fields[1], in) || !whole(fields[2], out))
            continue;
        Bytes& bytes = table[pid];
        bytes.in += in;
        bytes.out += out;
    }
    return table;
}

void NettopReader::apply(const Table& table)
{
    double now = clock_->uptime();
    std::lock_guard lock(mutex_);
    // Without an earlier time, or when the clock has not moved on, there is no positive interval
    // to divide by, so the table just becomes the new baseline.
    if (!previousAt_ || !(*previousAt_ < now)) {
        previous_ = table;
        previousAt_ = now;
        return;
    }
    double dt = now - *previousAt_;
    Rates fresh;
    for (const auto& [pid, bytes] : table) {
        auto before = previous_.find(pid);
        if (before == previous_.end())
            continue;
        const Bytes& old = before->second;
        // A count that fell cannot belong to the same running total, for example when a pid was
        // reused, and the unsigned subtraction below would wrap. Unchanged counts get no entry, so
        // an idle process is absent rather than zero.
        if (bytes.in < old.in || bytes.out < old.out || bytes == old)
            continue;
        // 1000 bytes growing to 5000 over 2 seconds gives 2000 per second.
        fresh[pid] =
            Rate{static_cast<double>(bytes.in - old.in) / dt, static_cast<double>(bytes.out - old.out) / dt};
    }
    rates_ = std::move(fresh);
    previous_ = table;
    previousAt_ = now;
}

void NettopReader::refresh()
{
    if (!flags_->isOn(FeatureFlag::nettop))
        return;
    runner_.start({options_.toolPath, options_.arguments, options_.timeoutSeconds},
                  [this](const ChildProcess::Result& result) {
                      if (!result.started)
                          return; // a launch failure is retried by the next refresh
                      Table table;
                      // A failed run leaves the table empty and so ends the same way as unreadable
                      // output.
                      if (result.succeeded())
                          table = parse(result.output);
                      if (!table.empty()) {
                          apply(table);
                          return;
                      }
                      flags_->turnOffForSession(FeatureFlag::nettop, "nettop printed nothing readable");
                      reset();
                  });
}

NettopReader::Rates NettopReader::rates() const
{
    std::lock_guard lock(mutex_);
    return rates_;
}

void NettopReader::reset()
{
    std::lock_guard lock(mutex_);
    rates_.clear();
    previous_.clear();
    previousAt_.reset();
}

} // namespace quorvel
