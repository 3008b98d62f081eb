/*
 * Converts the widget snapshot to and from JSON, stores it in the shared folder and answers a few
 * questions about it. Writing goes from write through encoded to AtomicFile; reading goes from
 * read through decoded, which rebuilds the record field by field. Both directions are all or
 * nothing: one number that isn't finite stops the write, and one malformed entry rejects the whole
 * text. A key added to encoded therefore needs its counterpart in decoded, and making it required
 * there turns away files written before it existed.
 */
#include "QuorvelWidgetShared/WidgetSnapshot.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <cmath>
#include <cstdio>
#include <time.h>

namespace quorvel {
namespace {

using Ordered = nlohmann::ordered_json;

// Covers the floating-point fields, including those inside lists; a new one must be added here.
// The JSON library writes NaN and infinity as null, so an hour holding one would read back as "no
// data" instead of failing.
bool allFinite(const WidgetSnapshot& s)
{
    auto finite = [](const std::optional<double>& value) { return !value || std::isfinite(*value); };
    if (!std::isfinite(s.at) || !std::isfinite(s.cpuPercent) || !finite(s.cpuCelsius) ||
        !finite(s.gpuCelsius) || !finite(s.fanRPM))
        return false;
    for (const WidgetSnapshot::App& app : s.topApps)
        if (!std::isfinite(app.percent))
            return false;
    for (const std::optional<double>& hour : s.cpuByHour)
        if (!finite(hour))
            return false;
    return true;
}

// An optional member: absent when missing or null, and a failure (`ok` false) when of another type.
std::optional<double> optionalNumber(const json::Value& object, const char* key, bool& ok)
{
    if (!json::has(object, key) || json::isNull(object, key))
        return std::nullopt;
    std::optional<double> value = json::number(object, key);
    // The flag is only ever cleared here, so the caller can pass the same one through several
    // calls and test it once at the end.
    ok = ok && value.has_value();
    return value;
}

std::optional<WidgetSnapshot::App> decodeApp(const json::Value& value)
{
    std::optional<std::string> name = json::string(value, "name");
    std::optional<double> percent = json::number(value, "percent");
    if (!value.is_object() || !name || !percent)
        return std::nullopt;
    WidgetSnapshot::App app{*name, *percent, std::nullopt};
    // A missing or null icon is fine, but one of another type fails the app, and with it the
    // snapshot.
    if (json::has(value, "iconFile") && !json::isNull(value, "iconFile")) {
        app.iconFile = json::string(value, "iconFile");
        if (!app.iconFile)
            return std::nullopt;
    }
    return app;
}

std::optional<WidgetSnapshot::Battery> decodeBattery(const json::Value& value)
{
    std::optional<std::string> name = json::string(value, "name");
    std::optional<std::string> kind = json::string(value, "kind");
    std::optional<long long> percent = json::integer<long long>(value, "percent");
    if (!value.is_object() || !name || !kind || !percent)
        return std::nullopt;
    // The text must be in the RawValues table of the battery kinds. An unknown one isn't mapped to
    // Kind::other, so a new kind makes readers built without it reject the whole snapshot.
    std::optional<WidgetSnapshot::Battery::Kind> known = fromRaw<WidgetSnapshot::Battery::Kind>(*kind);
    if (!known)
        return std::nullopt;
    return WidgetSnapshot::Battery{*name, *known, *percent};
}

} // namespace

bool WidgetSnapshot::isStale(double now) const
{
    return now - at > staleAfter;
}

std::optional<WidgetSnapshot::Peak> WidgetSnapshot::peak(std::optional<int> openHour) const
{
    std::optional<Peak> best;
    for (size_t hour = 0; hour < cpuByHour.size(); ++hour) {
        // The cast turns a negative hour into a huge index that matches no slot.
        if (openHour && static_cast<size_t>(*openHour) == hour)
            continue;
        const std::optional<double>& value = cpuByHour[hour];
        // The strict comparison keeps the earlier hour on a tie: slots 10, 30, 30 give hour 1, or
        // hour 2 when hour 1 is the open one.
        if (value && *value > 0 && (!best || *value > best->percent))
            best = Peak{*value, static_cast<int>(hour)};
    }
    return best;
}

std::string WidgetSnapshot::group(const std::string& teamID)
{
    return teamID + ".app.vennicot.shared";
}

std::optional<std::string> WidgetSnapshot::encoded() const
{
    // Checked before anything is built, so write gets no text and leaves the file in place.
    if (!allFinite(*this))
        return std::nullopt;
    // The ordered JSON type keeps keys as inserted; the plain one would sort them by name. The
    // order of the assignments below is thus the order in the file.
    Ordered object = Ordered::object();
    object["at"] = at;
    object["state"] = state;
    object["word"] = word;
    object["headline"] = headline;
    object["short"] = shortText;
    if (since)
        object["since"] = *since;
    object["cpuPercent"] = cpuPercent;
    object["memoryUsed"] = memoryUsed;
    object["memoryTotal"] = memoryTotal;
    object["topApps"] = Ordered::array();
    for (const App& app : topApps) {
        Ordered entry = {{"name", app.name}, {"percent", app.percent}};
        if (app.iconFile)
            entry["iconFile"] = *app.iconFile;
        object["topApps"].push_back(std::move(entry));
    }
    if (cpuCelsius)
        object["cpuCelsius"] = *cpuCelsius;
    if (gpuCelsius)
        object["gpuCelsius"] = *gpuCelsius;
    if (fanRPM)
        object["fanRPM"] = *fanRPM;
    object["batteries"] = Ordered::array();
    for (const Battery& battery : batteries)
        object["batteries"].push_back({{"name", battery.name},
                                       {"kind", std::string(rawValue(battery.kind))},
                                       {"percent", battery.percent}});
    object["cpuByHour"] = Ordered::array();
    // Absent hours are written as null, not skipped, because an hour is known only by its position
    // in the array.
    for (const std::optional<double>& hour : cpuByHour)
        object["cpuByHour"].push_back(hour ? Ordered(*hour) : Ordered(nullptr));
    // Compact, on one line, with non-ASCII characters kept as they are. Bytes that aren't valid
    // UTF-8, as a name may hold, become the replacement character; the default handler would
    // throw.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<WidgetSnapshot> WidgetSnapshot::decoded(std::string_view text)
{
    std::optional<json::Value> parsed = json::parse(text, json::Kind::object);
    if (!parsed)
        return std::nullopt;
    const json::Value& object = *parsed;
    WidgetSnapshot s;
    std::optional<double> at = json::number(object, "at");
    std::optional<long long> state = json::integer<long long>(object, "state");
    std::optional<std::string> word = json::string(object, "word");
    std::optional<std::string> headline = json::string(object, "headline");
    std::optional<std::string> shortText = json::string(object, "short");
    std::optional<double> cpu = json::number(object, "cpuPercent");
    std::optional<std::uint64_t> used = json::integer<std::uint64_t>(object, "memoryUsed");
    std::optional<std::uint64_t> total = json::integer<std::uint64_t>(object, "memoryTotal");
    const json::Value* apps = json::member(object, "topApps");
    const json::Value* batteries = json::member(object, "batteries");
    const json::Value* hours = json::member(object, "cpuByHour");
    // Required keys are tested together before any is used, so the dereferences below can't meet
    // an empty value. The lists must be present as arrays but may be empty.
    if (!at || !state || !word || !headline || !shortText || !cpu || !used || !total || !apps ||
        !apps->is_array() || !batteries || !batteries->is_array() || !hours || !hours->is_array())
        return std::nullopt;
    s.at = *at;
    s.state = *state;
    s.word = *word;
    s.headline = *headline;
    s.shortText = *shortText;
    s.cpuPercent = *cpu;
    s.memoryUsed = *used;
    s.memoryTotal = *total;

    // From here on one flag gathers the failures. Decoding carries on after the first, and the
    // half-filled snapshot is dropped at the end.
    bool ok = true;
    if (json::has(object, "since") && !json::isNull(object, "since")) {
        s.since = json::string(object, "since");
        ok = s.since.has_value();
    }
    s.cpuCelsius = optionalNumber(object, "cpuCelsius", ok);
    s.gpuCelsius = optionalNumber(object, "gpuCelsius", ok);
    s.fanRPM = optionalNumber(object, "fanRPM", ok);
    for (const json::Value& app : *apps) {
        std::optional<App> decoded = decodeApp(app);
        ok = ok && decoded;
        if (decoded)
            s.topApps.push_back(*decoded);
    }
    for (const json::Value& battery : *batteries) {
        std::optional<Battery> decoded = decodeBattery(battery);
        ok = ok && decoded;
        if (decoded)
            s.batteries.push_back(*decoded);
    }
    for (const json::Value& hour : *hours) {
        // A null keeps its slot: [5, null, 7] must leave 7 at hour 2. The number of slots isn't
        // checked here; chartBars draws 24 bars whatever the length.
        if (hour.is_null()) {
            s.cpuByHour.emplace_back();
            continue;
        }
        std::optional<double> value = json::asNumber(hour);
        ok = ok && value;
        s.cpuByHour.push_back(value);
    }
    if (!ok)
        return std::nullopt;
    return s;
}

bool WidgetSnapshot::write(const std::filesystem::path& folder, std::string* error) const
{
    // The folder comes first because the file is written inside it. A failed encoding after this
    // step may therefore leave a new, empty folder.
    if (!Identifiers::ensurePrivateDirectory(folder)) {
        if (error)
            *error = "The shared folder couldn't be created.";
        return false;
    }
    std::optional<std::string> text = encoded();
    if (!text) {
        if (error)
            *error = "The snapshot holds a number that isn't finite.";
        return false;
    }
    return AtomicFile::write(folder / fileName, *text, error);
}

// A missing file, an unreadable one and malformed text all come back as absent, so callers can't
// tell them apart.
std::optional<WidgetSnapshot> WidgetSnapshot::read(const std::filesystem::path& folder)
{
    // Another program of the user could plant a link or a FIFO in the shared folder: only a regular file
    // named so is read.
    std::optional<std::string> text = sysfile::readNoFollow((folder / fileName).string(), 1 << 20);
    if (!text)
        return std::nullopt;
    return decoded(*text);
}

const WidgetSnapshot& WidgetSnapshot::placeholder()
{
    // Built at the first call, and the returned reference stays valid from then on. The time and
    // the translated texts are those of that first call.
    static const WidgetSnapshot sample = [] {
        WidgetSnapshot s;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        s.at = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
        s.state = 0;
        s.word = tr("All good");
        s.headline = tr("Your Mac is fine");
        s.shortText = tr("Nothing needs you");
        s.cpuPercent = 12;
        // The ull suffix makes the shift 64 bits wide; 9 << 30 doesn't fit an int.
        s.memoryUsed = 9ull << 30;
        s.memoryTotal = 16ull << 30;
        s.topApps = {{"Safari", 6, std::nullopt}, {"Mail", 3, std::nullopt}, {"Music", 1, std::nullopt}};
        s.cpuCelsius = 45;
        s.batteries = {{tr("This Mac"), Battery::Kind::mac, 80}};
        // Sample values run from 8 to 25: hour 0 gives 8, hour 1 gives 15, hour 3 gives 21 % 20 +
        // 8 = 9. The hours from noon on stay empty, like a day half over.
        for (int hour = 0; hour < 24; ++hour)
            s.cpuByHour.push_back(hour < 12 ? std::optional<double>((7 * hour) % 20 + 8) : std::nullopt);
        return s;
    }();
    return sample;
}

std::string widgetMemory(std::uint64_t bytes)
{
    double gigabytes = static_cast<double>(bytes) / 1073741824.0;
    char text[64];
    // The format is chosen on the value before rounding: 9 GB prints "9.0 GB" and 128 GB prints
    // "128 GB".
    std::snprintf(text, sizeof text, gigabytes < 100 ? "%.1f GB" : "%.0f GB", gigabytes);
    return text;
}

} // namespace quorvel
