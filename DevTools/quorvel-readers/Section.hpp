#pragma once
// One named part of the quorvel-readers output. Each source file of this folder registers its sections with
// a static SectionRegistration; main prints them in registration-name order. Rate readers take their first
// reading in first(), the context then lets time pass (a real second on the machine, or a step of the fake
// clock onto the --later tree of a fixture), and read() returns the section's JSON.

#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::devtool {

struct Context {
    // The tree read first; "/" on the running machine.
    std::string root = "/";
    // The tree of the second reading; the same as root unless --later was given.
    std::string laterRoot = "/";
    // The running machine rather than a fixture tree.
    bool live = true;
    const Clock* clock = nullptr;
    FeatureFlags* flags = nullptr;
    // True once time has passed between the two readings.
    bool second = false;
    // The process the details section reads (--pid); this program itself on the running machine when absent.
    std::optional<std::int32_t> pid;

    // The tree the current phase reads.
    const std::string& currentRoot() const { return second ? laterRoot : root; }
};

class Section {
public:
    virtual ~Section() = default;
    // First reading of a rate reader; nothing for one-shot readers.
    virtual void first(Context&) {}
    virtual json::Value read(Context& context) = 0;
};

using SectionFactory = std::function<std::unique_ptr<Section>()>;

struct SectionRegistration {
    SectionRegistration(std::string name, SectionFactory factory);
};

// Every registered section by name.
std::vector<std::pair<std::string, SectionFactory>>& registeredSections();

// A section from one function run after time passed.
std::unique_ptr<Section> oneShot(std::function<json::Value(Context&)> read);

// Numbers JSON can hold (NaN and infinity become null).
json::Value number(double value);
template <class T> json::Value optionalNumber(const std::optional<T>& value)
{
    if (!value)
        return nullptr;
    if constexpr (std::is_integral_v<T>)
        return json::Value(*value);
    else
        return number(static_cast<double>(*value));
}

} // namespace quorvel::devtool
