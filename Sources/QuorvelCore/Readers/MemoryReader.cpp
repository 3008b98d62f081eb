#include "QuorvelCore/Readers/MemoryReader.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>

namespace quorvel {
namespace {

// "Key:   1234 kB" lines to bytes.
std::map<std::string_view, std::uint64_t> parseMeminfo(std::string_view text)
{
    std::map<std::string_view, std::uint64_t> values;
    while (!text.empty()) {
        std::string_view line = TextParsing::takeLine(text);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view rest = line.substr(colon + 1);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        std::uint64_t number = 0;
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
        if (error != std::errc())
            continue;
        bool kilobytes =
            std::string_view(end, static_cast<std::size_t>(rest.data() + rest.size() - end)).find("kB") !=
            std::string_view::npos;
        values[line.substr(0, colon)] = kilobytes ? number * 1024 : number;
    }
    return values;
}

// avg10 of the "some" or "full" line; absent when missing.
std::optional<double> avg10(std::string_view pressure, std::string_view kind)
{
    std::size_t at = pressure.find(kind);
    while (at != std::string_view::npos && at != 0 && pressure[at - 1] != '\n')
        at = pressure.find(kind, at + 1);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t value = pressure.find("avg10=", at);
    if (value == std::string_view::npos)
        return std::nullopt;
    std::string_view digits = pressure.substr(value + 6, 16);
    double number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

std::uint64_t zramPool(const std::string& root)
{
    std::uint64_t bytes = 0;
    std::string block = sysfile::join(root, "sys/block");
    for (const std::string& device : sysfile::list(block)) {
        if (device.compare(0, 4, "zram") != 0)
            continue;
        // mm_stat: orig_data_size compr_data_size mem_used_total …
        if (auto text = sysfile::read(block + "/" + device + "/mm_stat", 512)) {
            char* cursor = text->data();
            std::strtoull(cursor, &cursor, 10);
            std::strtoull(cursor, &cursor, 10);
            bytes += std::strtoull(cursor, &cursor, 10);
        }
    }
    return bytes;
}

} // namespace

int MemoryReader::pressureLevel(std::string_view pressure, std::uint64_t availableBytes,
                                std::uint64_t totalBytes)
{
    double available =
        totalBytes == 0 ? 1.0 : static_cast<double>(availableBytes) / static_cast<double>(totalBytes);
    if (avg10(pressure, "full").value_or(0) >= 10 || available < 0.05)
        return 4;
    if (avg10(pressure, "some").value_or(0) >= 10 || available < 0.10)
        return 2;
    return 1;
}

MemoryPressure MemoryReader::pressureFromLevel(int level)
{
    if (level > 3)
        return MemoryPressure::critical;
    if (level >= 2)
        return MemoryPressure::warning;
    return MemoryPressure::normal;
}

std::optional<MemorySample> MemoryReader::fromTexts(std::string_view meminfo, std::string_view pressure,
                                                    std::uint64_t zramBytes)
{
    auto values = parseMeminfo(meminfo);
    auto get = [&](std::string_view key) {
        auto found = values.find(key);
        return found == values.end() ? std::uint64_t{0} : found->second;
    };
    if (!values.count("MemTotal"))
        return std::nullopt;
    MemorySample sample;
    sample.total = get("MemTotal");
    // In use is what free(1) and the desktop's system monitors say: everything but what the kernel reckons
    // available to start new programs without swapping (MemAvailable; on kernels before 3.14 free memory and
    // the reclaimable caches).
    std::uint64_t cached = get("Cached") + get("Buffers") + get("SReclaimable");
    cached = cached > get("Shmem") ? cached - get("Shmem") : 0;
    const std::uint64_t available =
        std::min(values.count("MemAvailable") ? get("MemAvailable") : get("MemFree") + cached, sample.total);
    sample.used = sample.total - available;
    // The parts of in use: the programs' own memory, what zswap or zram holds compressed, and the rest,
    // which the system keeps for itself (the kernel, its tables, pages that cannot be dropped).
    sample.app = std::min(get("AnonPages"), sample.used);
    sample.compressed = std::min(values.count("Zswap") ? get("Zswap") : zramBytes, sample.used - sample.app);
    sample.wired = sample.used - sample.app - sample.compressed;
    // The parts of available: cached files the kernel drops when asked, and the rest.
    sample.cached = std::min(cached, available);
    sample.free = available - sample.cached;
    std::uint64_t swapTotal = get("SwapTotal");
    std::uint64_t swapFree = get("SwapFree");
    sample.swapUsed = swapTotal > swapFree ? swapTotal - swapFree : 0;
    sample.pressure = pressureFromLevel(pressureLevel(pressure, available, sample.total));
    return sample;
}

std::optional<MemorySample> MemoryReader::readChecked(const std::string& root)
{
    std::optional<std::string> meminfo = sysfile::read(sysfile::join(root, "proc/meminfo"));
    if (!meminfo)
        return std::nullopt;
    std::string pressure = sysfile::read(sysfile::join(root, "proc/pressure/memory"), 4096).value_or("");
    bool hasZswap = meminfo->find("\nZswap:") != std::string::npos;
    return fromTexts(*meminfo, pressure, hasZswap ? 0 : zramPool(root));
}

MemorySample MemoryReader::read(const std::string& root)
{
    return readChecked(root).value_or(MemorySample{});
}

} // namespace quorvel
