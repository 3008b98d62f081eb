/*
 * Builds a heat sample from replaceable sources held as functions, so the same logic runs on the
 * real system or on supplied values. A full read takes the thermal level first, then the
 * temperature sensors, then fans and system power; the last two stages each depend on a feature
 * flag. Temperatures pass a range filter and are sorted by sensor name into groups, whose highest
 * values become the listed parts. The reading buffer and the fan count are kept between reads, and
 * a sensor source that gives nothing usable switches its own flag off.
 */
#include "QuorvelCore/Readers/HeatReader.hpp"

#include "Platform/SMC/HwmonSMCTransport.hpp"
#include "Platform/SMC/SMCClient.hpp"
#include "Platform/Sensors/TemperatureSensors.hpp"
#include "Platform/Sensors/ThermalState.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace quorvel {
namespace {

constexpr int bufferSlots = 128;
// Reading stops at four fans whatever the count says, which also bounds the number of keys read
// per pass.
constexpr int maxFans = 4;

bool containsBattery(std::string_view name)
{
    return TextParsing::lowercased(name).find("battery") != std::string::npos;
}

// Running maximum, sum and count of one sensor group; the maximum stays absent until the first
// reading, so an empty group adds no part.
struct Group {
    std::optional<double> hottest;
    double sum = 0;
    int count = 0;
    void add(double celsius)
    {
        hottest = hottest ? std::max(*hottest, celsius) : celsius;
        sum += celsius;
        ++count;
    }
};

} // namespace

HeatReader::HeatReader(FeatureFlags& flags, const std::string& root) : flags_(&flags)
{
    auto sensors = std::make_shared<TemperatureSensors>(root);
    auto transport = std::make_shared<HwmonSMCTransport>(root);
    // The client gets a plain pointer to the transport, so the lambda that uses the client must
    // also hold the transport's shared pointer. Without it the transport could be destroyed first.
    auto smc = std::make_shared<SMCClient>(transport.get());
    sources_.temperatures = [sensors](csi_temp* out, int capacity) { return sensors->read(out, capacity); };
    sources_.smcNumber = [transport, smc](const std::string& key) { return smc->readNumber(key); };
    sources_.fanLabel = [transport](int fan) { return transport->fanLabel(fan); };
    sources_.thermalState = [root] { return readThermalState(root); };
    sources_.thermalStatePresent = [root] { return hasThermalZones(root); };
    buffer_.resize(bufferSlots);
}

HeatReader::HeatReader(FeatureFlags& flags, Sources sources) : flags_(&flags), sources_(std::move(sources))
{
    buffer_.resize(bufferSlots);
}

ThermalLevel HeatReader::thermal() const
{
    // A missing source counts as 0, and a number that maps to no level falls back to nominal.
    int state = sources_.thermalState ? sources_.thermalState() : 0;
    return thermalLevelFromRaw(state).value_or(ThermalLevel::nominal);
}

void HeatReader::applyTemperatures(const csi_temp* readings, int count, HeatSample& sample, bool& anyCounted)
{
    Group chip, power, storage, battery;
    std::optional<double> hottestOther;
    int counted = 0;
    for (int i = 0; i < count; ++i) {
        double celsius = readings[i].celsius;
        // Written as a negated range so that NaN, which fails every comparison, is dropped as
        // well. The bounds themselves are out: 0 and 130 are not counted.
        if (!(celsius > 0 && celsius < 130))
            continue;
        ++counted;
        std::string_view name = readings[i].name;
        bool isBattery = containsBattery(name);
        bool isStorage = name.find("NAND") != std::string_view::npos;
        // The first matching group takes the reading. A name that matches none still counts as a
        // sensor and can serve as the fallback CPU temperature.
        if (name.starts_with("PMU tdie") || name.starts_with("pACC") || name.starts_with("eACC") ||
            name.find("SOC MTR Temp") != std::string_view::npos)
            chip.add(celsius);
        else if (name.starts_with("PMU tdev"))
            power.add(celsius);
        else if (isStorage)
            storage.add(celsius);
        else if (isBattery)
            battery.add(celsius);
        // Battery and SSD are kept out of the fallback, so a hot drive is not shown as the CPU's
        // temperature when no chip sensor is known.
        if (!isBattery && !isStorage)
            hottestOther = hottestOther ? std::max(*hottestOther, celsius) : celsius;
    }
    sample.sensorCount = counted;
    anyCounted = counted > 0;
    sample.cpuCelsius = chip.hottest ? chip.hottest : hottestOther;
    std::vector<SensorPart> parts;
    if (chip.hottest)
        parts.push_back({tr("Chip, hottest core"), *chip.hottest});
    // With a single chip sensor the average would repeat the hottest value. Two at 60 and 70 give
    // 70 as hottest and 65 as average.
    if (chip.count > 1)
        parts.push_back({tr("Chip, average"), chip.sum / chip.count});
    if (power.hottest)
        parts.push_back({tr("Power circuitry"), *power.hottest});
    if (storage.hottest)
        parts.push_back({tr("SSD"), *storage.hottest});
    if (battery.hottest)
        parts.push_back({tr("Battery"), *battery.hottest});
    // Hottest first; being stable, it keeps equal readings in the order added, so the hottest core
    // stays ahead of an equal average.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const SensorPart& a, const SensorPart& b) { return a.celsius > b.celsius; });
    sample.parts = std::move(parts);
}

HeatSample HeatReader::read()
{
    HeatSample sample;
    sample.thermal = thermal();

    if (flags_->isOn(FeatureFlag::hidTemps) && sources_.temperatures) {
        int count = sources_.temperatures(buffer_.data(), static_cast<int>(buffer_.size()));
        if (count <= 0) {
            flags_->turnOffForSession(FeatureFlag::hidTemps, "no temperature sensors answered");
        } else {
            bool anyCounted = false;
            // The count is cut to the buffer size, so a source that reports more readings than it
            // was given room for cannot cause a read past the end.
            applyTemperatures(buffer_.data(), std::min(count, static_cast<int>(buffer_.size())), sample,
                              anyCounted);
            if (!anyCounted)
                flags_->turnOffForSession(FeatureFlag::hidTemps, "every sensor read outside 0–130 °C");
        }
    }

    if (flags_->isOn(FeatureFlag::smcRead) && sources_.smcNumber) {
        // Asked once and kept for the reader's life, including the 0 stored for an unreadable
        // count.
        if (!fanCount_) {
            std::optional<double> count = sources_.smcNumber("FNum");
            // A count that is not a finite, sensible number is unreadable.
            fanCount_ =
                count && std::isfinite(*count) && *count >= 0 && *count < 1000 ? static_cast<int>(*count) : 0;
        }
        for (int i = 0; i < std::min(*fanCount_, maxFans); ++i) {
            std::string prefix = "F" + std::to_string(i);
            std::optional<double> rpm = sources_.smcNumber(prefix + "Ac");
            // A fan standing still at 0 rpm is kept, while a missing, negative, NaN or too large
            // speed skips just that fan. Later fans then move up in the list but keep their own
            // number for keys and label.
            if (!rpm || !(*rpm >= 0 && *rpm < 20000))
                continue;
            double minimum = sources_.smcNumber(prefix + "Mn").value_or(0);
            double maximum = sources_.smcNumber(prefix + "Mx").value_or(0);
            sample.fans.push_back({*rpm, minimum, maximum, sources_.fanLabel ? sources_.fanLabel(i) : std::nullopt});
        }
        std::optional<double> watts = sources_.smcNumber("PSTR");
        // Readings outside this range, and NaN, leave the system power absent instead of showing a
        // false value.
        if (watts && *watts > 0.5 && *watts < 500)
            sample.systemWatts = watts;
    }
    answered_ = sample.sensorCount > 0 || (sources_.thermalStatePresent && sources_.thermalStatePresent());
    return sample;
}

} // namespace quorvel
