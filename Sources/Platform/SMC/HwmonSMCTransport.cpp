/*
 * Answers SMC key requests from the hwmon and power-supply files under a root folder. The
 * constructor lists the fans once; after that call() turns each key code into a kind and a fan
 * index, and describes, reads or writes that key. Before a fan is first switched to manual, its
 * current mode text goes into savedModes_ and the state file. Handing the fan back or
 * restoreSavedModes() writes that mode again and drops the entry. No lock is taken around
 * savedModes_ here, so writes and restores must not overlap.
 */
#include "Platform/SMC/HwmonSMCTransport.hpp"

#include "Platform/SMC/SMCValue.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/Json.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr double microToUnit = 1e-6;

// "fan12_input" → 12; 0 when the name is not a fan input.
int fanNumber(const std::string& name)
{
    // "fan_input" is nine characters long, so a longer name has at least one character between
    // prefix and suffix for the loop to check.
    if (!name.starts_with("fan") || name.size() <= 9 || name.compare(name.size() - 6, 6, "_input") != 0)
        return 0;
    int number = 0;
    for (std::size_t i = 3; i < name.size() - 6; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// The kernel refuses writes to an attribute without write bits even to root, while a file elsewhere (a
// fixture, a bind mount) would take them: the mode bits and access() together say what the kernel would do.
bool writableAttribute(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(path.c_str(), W_OK) == 0;
}

bool isDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

constexpr std::size_t stateFileLimit = 64 * 1024;

} // namespace

std::string HwmonSMCTransport::Fan::file(const std::string& suffix) const
{
    return chip + "/fan" + std::to_string(number) + "_" + suffix;
}

// Unlike file(), this adds no underscore of its own: for fan 2, pwm("_enable") ends in
// "pwm2_enable" and pwm() in plain "pwm2".
std::string HwmonSMCTransport::Fan::pwm(const std::string& suffix) const
{
    return chip + "/pwm" + std::to_string(number) + suffix;
}

// A fan's position in fans_ is the digit its keys use, so the order must stay fixed for the
// object's life. Chips that appear later are not picked up. A "fan0_input" file is dropped,
// because 0 is also fanNumber()'s answer for a name that does not match.
HwmonSMCTransport::HwmonSMCTransport(std::string root, std::string stateFile)
    : root_(std::move(root)), stateFile_(std::move(stateFile))
{
    std::string hwmon = sysfile::join(root_, "sys/class/hwmon");
    for (const std::string& chip : sysfile::list(hwmon)) {
        std::string folder = hwmon + "/" + chip;
        std::vector<int> numbers;
        for (const std::string& name : sysfile::list(folder))
            if (int number = fanNumber(name); number > 0)
                numbers.push_back(number);
        for (int number : numbers) // list() is in natural order already
            fans_.push_back(Fan{folder, number});
    }
}

std::optional<std::string> HwmonSMCTransport::fanLabel(int fan) const
{
    // Callers may pass any index; one outside the list reads as a fan without a label.
    if (fan < 0 || fan >= static_cast<int>(fans_.size()))
        return std::nullopt;
    std::optional<std::string> text = sysfile::read(fans_[fan].file("label"), 256);
    if (!text)
        return std::nullopt;
    // A label is a short name: anything but printable ASCII (a control, a broken byte) leaves it out.
    std::string label(sysfile::trim(*text));
    bool plain = std::all_of(label.begin(), label.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
    // A label over 40 characters after trimming is refused whole, not cut.
    if (label.empty() || label.size() > 40 || !plain)
        return std::nullopt;
    return label;
}

// Decides which keys exist at this moment: apart from the fan count and actual speed, a key is
// found only while the files behind it are there. The same key can therefore come and go, for
// example PSTR when a battery stops discharging and no power meter answers.
std::optional<HwmonSMCTransport::Resolved> HwmonSMCTransport::resolve(std::uint32_t code) const
{
    std::string key = smcText(code);
    if (key == "FNum")
        return Resolved{Kind::fanCount};
    if (key == "PSTR")
        return systemWatts() ? std::optional<Resolved>(Resolved{Kind::systemPower}) : std::nullopt;
    if (key[0] != 'F' || key[1] < '0' || key[1] > '9')
        return std::nullopt;
    // The digit is a zero-based position in fans_, not the kernel's fan number: "F0Ac" may read
    // fan1_input, or fan3_input if that was the first one listed. One digit reaches ten fans at
    // most.
    int fan = key[1] - '0';
    if (fan >= static_cast<int>(fans_.size()))
        return std::nullopt;
    std::string suffix = key.substr(2);
    const Fan& f = fans_[fan];
    // Needs no file check, since the constructor lists a fan only when its input file was present.
    if (suffix == "Ac")
        return Resolved{Kind::actual, fan};
    if (suffix == "Mn" && sysfile::exists(f.file("min")))
        return Resolved{Kind::minimum, fan};
    if (suffix == "Mx" && sysfile::exists(f.file("max")))
        return Resolved{Kind::maximum, fan};
    if (suffix == "Tg" && (sysfile::exists(f.file("target")) || sysfile::exists(f.pwm())))
        return Resolved{Kind::target, fan};
    if (suffix == "Md" && controllable(f))
        return Resolved{Kind::mode, fan};
    return std::nullopt;
}

// A target file takes a speed directly and is preferred; otherwise the raw pwm value is used.
// write() makes the same choice, so the file checked for permission is the file written.
std::string HwmonSMCTransport::speedFile(const Fan& fan)
{
    return sysfile::exists(fan.file("target")) ? fan.file("target") : fan.pwm();
}

// When this is false, resolve() hides the mode key and write() refuses both mode and target. An
// unreadable mode file counts as -1 and fails the last test.
bool HwmonSMCTransport::controllable(const Fan& fan)
{
    // Manual control is offered only when the speed and the mode can both be written and the mode in force
    // can be read back, so that taking the fan can always be undone.
    return writableAttribute(speedFile(fan)) && writableAttribute(fan.pwm("_enable")) &&
           sysfile::readInteger(fan.pwm("_enable")).value_or(-1) >= 0;
}

bool HwmonSMCTransport::isModeFile(const std::string& path) const
{
    // Only <root>/sys/class/hwmon/<chip>/pwm<N>_enable: a damaged or planted state file must not make the
    // restore write anywhere else.
    const std::string hwmon = sysfile::join(root_, "sys/class/hwmon") + "/";
    if (!path.starts_with(hwmon))
        return false;
    std::string_view rest = std::string_view(path).substr(hwmon.size());
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return false;
    std::string_view chip = rest.substr(0, slash);
    std::string_view name = rest.substr(slash + 1);
    // Without the "." and ".." tests, a path that passes the prefix check could still step out of
    // the hwmon folder.
    if (chip.empty() || chip == "." || chip == ".." || name.find('/') != std::string_view::npos)
        return false;
    // "pwm" and "_enable" take ten characters together, so "pwm1_enable" has eleven and leaves "1"
    // to be checked as digits, while "pwm_enable" is refused for having no number.
    return name.starts_with("pwm") && name.ends_with("_enable") && name.size() > 10 &&
           isDigits(name.substr(3, name.size() - 10));
}

std::optional<double> HwmonSMCTransport::systemWatts() const
{
    // Batteries report the whole machine's draw while it runs on them.
    std::string supplies = sysfile::join(root_, "sys/class/power_supply");
    double watts = 0;
    // Kept apart from the sum so that a battery reporting 0 W still counts as an answer.
    bool found = false;
    for (const std::string& name : sysfile::list(supplies)) {
        std::string folder = supplies + "/" + name;
        if (sysfile::readTrimmed(folder + "/type").value_or("") != "Battery" ||
            sysfile::readTrimmed(folder + "/status").value_or("") != "Discharging")
            continue;
        if (auto power = sysfile::readInteger(folder + "/power_now")) {
            // Files are in millionths, so 12500000 gives 12.5 W. The sign is dropped because some
            // drivers report discharge as negative, and several batteries add up.
            watts += std::fabs(static_cast<double>(*power)) * microToUnit;
            found = true;
        } else if (auto current = sysfile::readInteger(folder + "/current_now")) {
            if (auto voltage = sysfile::readInteger(folder + "/voltage_now")) {
                // Without a power reading, current times voltage stands in: 1500000 µA at 12000000
                // µV is 1.5 × 12 = 18 W.
                watts += std::fabs(static_cast<double>(*current) * microToUnit) *
                         (static_cast<double>(*voltage) * microToUnit);
                found = true;
            }
        }
    }
    if (found)
        return watts;
    // On mains power only an ACPI power meter measures the whole machine.
    std::string hwmon = sysfile::join(root_, "sys/class/hwmon");
    for (const std::string& chip : sysfile::list(hwmon)) {
        std::string folder = hwmon + "/" + chip;
        if (sysfile::readTrimmed(folder + "/name").value_or("") != "power_meter")
            continue;
        // The average is preferred to the momentary reading when the meter offers both.
        for (const char* file : {"/power1_average", "/power1_input"})
            if (auto power = sysfile::readInteger(folder + file))
                return static_cast<double>(*power) * microToUnit;
    }
    return std::nullopt;
}

std::optional<double> HwmonSMCTransport::value(const Resolved& key) const
{
    auto number = [](const std::string& path) -> std::optional<double> {
        if (auto value = sysfile::readInteger(path))
            return static_cast<double>(*value);
        return std::nullopt;
    };
    switch (key.kind) {
    case Kind::fanCount:
        return static_cast<double>(fans_.size());
    case Kind::systemPower:
        return systemWatts();
    case Kind::actual:
        return number(fans_[key.fan].file("input"));
    case Kind::minimum:
        return number(fans_[key.fan].file("min"));
    case Kind::maximum:
        return number(fans_[key.fan].file("max"));
    case Kind::mode: {
        auto enable = sysfile::readInteger(fans_[key.fan].pwm("_enable"));
        // Only mode 1, manual control, reads as 1; every other mode, such as 0 or 2, reads as 0.
        return enable ? std::optional<double>(*enable == 1 ? 1.0 : 0.0) : std::nullopt;
    }
    case Kind::target: {
        const Fan& fan = fans_[key.fan];
        if (auto target = number(fan.file("target")))
            return target;
        auto pwm = number(fan.pwm());
        auto low = number(fan.file("min"));
        auto high = number(fan.file("max"));
        if (!pwm || !low || !high || *high <= *low)
            return std::nullopt;
        // Without a target file the speed is estimated by spreading pwm 0 to 255 evenly over the
        // fan's range: pwm 51 with 1000 to 5000 gives 1000 + 0.2 × 4000 = 1800. An empty or
        // reversed range was refused above, which also keeps write()'s division from hitting zero
        // in the reverse calculation.
        return *low + (*pwm / 255.0) * (*high - *low);
    }
    }
    return std::nullopt;
}

// Writes the whole map each time, so the file mirrors savedModes_; once the last fan is handed
// back it holds an empty object. An empty path turns the file off and leaves the modes in memory
// only.
void HwmonSMCTransport::saveState() const
{
    if (stateFile_.empty())
        return;
    json::Value state = json::Value::object();
    for (const auto& [path, original] : savedModes_)
        state[path] = original;
    // A fresh temporary name created exclusively, renamed over the file: a link planted at the state file's
    // path is replaced, never followed.
    AtomicFile::write(stateFile_, json::dump(state).value_or("{}"));
}

std::uint8_t HwmonSMCTransport::write(const Resolved& key, double value)
{
    if ((key.kind == Kind::mode || key.kind == Kind::target) && !controllable(fans_[key.fan]))
        return smc_result::keyNotWritable;
    if (key.kind == Kind::mode) {
        const std::string enable = fans_[key.fan].pwm("_enable");
        if (value == 1) {
            // Only the first switch to manual records the mode. A repeated request would otherwise
            // save "1" and lose the mode to go back to.
            if (!savedModes_.count(enable)) {
                auto original = sysfile::readTrimmed(enable);
                if (!original)
                    return smc_result::keyNotWritable;
                savedModes_[enable] = *original;
                // Saved before the fan is switched, so that a process ending between the two steps
                // can still find the old mode in the file.
                saveState();
            }
            return sysfile::write(enable, "1") ? smc_result::success : smc_result::keyNotWritable;
        }
        if (value == 0) {
            auto saved = savedModes_.find(enable);
            std::string original = saved == savedModes_.end() ? "2" : saved->second;
            // Handing back must end in automatic control, so a saved "0" (no control) or "1"
            // (manual) is replaced by "2", which also serves when nothing was saved.
            if (original == "0" || original == "1")
                original = "2";
            if (!sysfile::write(enable, original))
                return smc_result::keyNotWritable;
            // The entry goes only after the write succeeded; after a failure it stays, and the
            // request can be repeated.
            if (saved != savedModes_.end()) {
                savedModes_.erase(saved);
                saveState();
            }
            return smc_result::success;
        }
        return smc_result::badArgument;
    }
    if (key.kind == Kind::target) {
        const Fan& fan = fans_[key.fan];
        // Rules out infinities, not-a-number and negative speeds before the conversions to whole
        // numbers below.
        if (!std::isfinite(value) || value < 0)
            return smc_result::badArgument;
        if (sysfile::exists(fan.file("target")))
            return sysfile::write(fan.file("target"), std::to_string(static_cast<long long>(value)))
                       ? smc_result::success
                       : smc_result::keyNotWritable;
        auto low = sysfile::readInteger(fan.file("min"));
        auto high = sysfile::readInteger(fan.file("max"));
        if (!low || !high || *high <= *low)
            return smc_result::badArgument;
        // The inverse of the estimate in value(): 1800 in a range of 1000 to 5000 gives 0.2, and
        // 0.2 × 255 + 0.5 is cut to pwm 51. Speeds outside the range end up at 0 or 255.
        double share = (value - static_cast<double>(*low)) / static_cast<double>(*high - *low);
        // Rounded to the nearest step; a share that is not a number writes 0. (Plain arithmetic keeps the helper
        // free of the maths library, whose pages it would otherwise keep resident.)
        double bounded = std::isnan(share) ? 0 : std::clamp(share, 0.0, 1.0);
        long pwm = static_cast<long>(bounded * 255.0 + 0.5);
        return sysfile::write(fan.pwm(), std::to_string(pwm)) ? smc_result::success
                                                              : smc_result::keyNotWritable;
    }
    return smc_result::keyNotWritable;
}

// Merges the state file left by an earlier run with the modes held in memory, then tries to write
// each one back. Entries already in memory win over the file's. From the file only text made of
// digits for a path that passes isModeFile() is taken, since both decide what gets written where.
bool HwmonSMCTransport::restoreSavedModes()
{
    if (!stateFile_.empty())
        if (auto text = sysfile::readNoFollow(stateFile_, stateFileLimit))
            if (auto state = json::parse(*text, json::Kind::object))
                for (const auto& [path, original] : state->items())
                    if (original.is_string() && isDigits(original.get<std::string>()) &&
                        isModeFile(path) && !savedModes_.count(path))
                        savedModes_[path] = original.get<std::string>();
    bool allRestored = true;
    for (auto it = savedModes_.begin(); it != savedModes_.end();) {
        std::string original = it->second == "0" || it->second == "1" ? "2" : it->second;
        if (sysfile::write(it->first, original)) {
            // erase() returns the next entry, which keeps the loop valid while it removes items.
            it = savedModes_.erase(it);
        } else {
            allRestored = false;
            ++it;
        }
    }
    // Entries that could not be written back stay in the map and the file, so a later call tries
    // them again.
    saveState();
    return allRestored;
}

// Returns true on every path; whether the request worked is told by the result code in `output`,
// which is cleared first and carries the request's key back.
bool HwmonSMCTransport::call(const SMCBlock& input, SMCBlock& output)
{
    output = SMCBlock{};
    output.setKey(input.key());
    std::optional<Resolved> key = resolve(input.key());
    if (!key) {
        output.setResult(smc_result::keyNotFound);
        return true;
    }
    const bool byteSized = key->kind == Kind::fanCount || key->kind == Kind::mode;
    // Type codes are four characters, hence the trailing spaces; smcCode() and the encoder are
    // dereferenced unchecked below and rely on these two names being valid.
    const char* type = byteSized ? "ui8 " : "flt ";
    const std::uint32_t size = byteSized ? 1 : 4;
    switch (input.command()) {
    case SMCBlock::keyInfo:
        output.setDataSize(size);
        output.setDataType(*smcCode(type));
        return true;
    case SMCBlock::read: {
        std::optional<double> number = value(*key);
        if (!number) {
            output.setResult(smc_result::keyNotFound);
            return true;
        }
        // The caller must state the size that keyInfo reports, 1 or 4 bytes. The value is looked
        // up first, so a missing reading answers keyNotFound even when the size is wrong too.
        if (input.dataSize() != size) {
            output.setResult(smc_result::sizeMismatch);
            return true;
        }
        std::vector<std::uint8_t> bytes = *smc_value::encode(type, *number);
        std::memcpy(output.data(), bytes.data(), bytes.size());
        return true;
    }
    case SMCBlock::write: {
        if (input.dataSize() != size) {
            output.setResult(smc_result::sizeMismatch);
            return true;
        }
        std::optional<double> number = smc_value::decode(type, input.data(), size);
        // Keys that exist but cannot be set, such as the fan count or the minimum speed, pass
        // through write() and come back as keyNotWritable.
        output.setResult(number ? write(*key, *number) : smc_result::badArgument);
        return true;
    }
    default:
        output.setResult(smc_result::badArgument);
        return true;
    }
}

} // namespace quorvel
