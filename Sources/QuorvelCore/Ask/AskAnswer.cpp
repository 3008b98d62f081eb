/*
 * Supplies the words for an answer's badge and the hashes of sources, charts and answers. The
 * three hash functions feed their fields in a fixed order to one Hasher, and an answer's hash
 * reaches those of its sources and chart through std::hash. A field added to one of these types
 * must be added here as well if the hash is to keep covering everything equality compares.
 */
#include "QuorvelCore/Ask/AskAnswer.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <functional>

namespace quorvel {

std::optional<std::string> AskAnswer::badgeLabel() const
{
    if (!badge)
        return std::nullopt;
    switch (*badge) {
    case Badge::safe:
        return tr("Safe to quit");
    case Badge::saveFirst:
        return tr("Save first");
    case Badge::leaveRunning:
        return tr("Leave it running");
    }
    // Reached only if the badge holds a value outside the three cases.
    return std::nullopt;
}

namespace {

// Folds values into one hash in order; an optional adds a marker for absence or presence before its value,
// an enumeration case its position before its payload.
class Hasher {
public:
    template <class T> Hasher& add(const T& value)
    {
        mix(std::hash<T>{}(value));
        return *this;
    }
    template <class T> Hasher& add(const std::optional<T>& value)
    {
        // The marker keeps an absent text apart from an empty one: the first mixes in just 0, the
        // second 1 and then the hash of "".
        mix(value ? 1 : 0);
        if (value)
            add(*value);
        return *this;
    }
    template <class T> Hasher& add(const std::vector<T>& values)
    {
        // The count goes in first, so that the end of a list is part of the hash and not only its
        // elements.
        mix(values.size());
        for (const T& value : values)
            add(value);
        return *this;
    }
    Hasher& add(const SeriesPoint& point) { return add(point.date).add(point.value); }
    Hasher& add(const AskChart::Range& range) { return add(range.from).add(range.to); }
    Hasher& add(AskAnswer::Badge badge) { return add(static_cast<int>(badge)); }
    Hasher& add(const AskSource::Kind& kind)
    {
        // Now has no payload, so its position alone stands for it.
        add(kind.index());
        if (const auto* guide = std::get_if<AskSource::Guide>(&kind))
            add(guide->entryID);
        else if (const auto* history = std::get_if<AskSource::History>(&kind))
            add(history->from).add(history->to);
        return *this;
    }
    size_t value() const { return state_; }

private:
    // The shifted state makes the result depend on order, and the constant lets even a value of 0
    // change a fresh state.
    void mix(size_t value) { state_ ^= value + 0x9E3779B97F4A7C15ull + (state_ << 6) + (state_ >> 2); }
    size_t state_ = 0;
};

} // namespace

} // namespace quorvel

size_t std::hash<quorvel::AskSource>::operator()(const quorvel::AskSource& source) const noexcept
{
    return quorvel::Hasher().add(source.kind).add(source.label).add(source.bundlePath).value();
}

size_t std::hash<quorvel::AskChart>::operator()(const quorvel::AskChart& chart) const noexcept
{
    return quorvel::Hasher()
        .add(chart.title)
        .add(chart.peak)
        .add(chart.points)
        .add(chart.from)
        .add(chart.to)
        .add(chart.highlight)
        .value();
}

size_t std::hash<quorvel::AskAnswer>::operator()(const quorvel::AskAnswer& answer) const noexcept
{
    return quorvel::Hasher()
        .add(answer.badge)
        .add(answer.text)
        .add(answer.sources)
        .add(answer.chart)
        .add(answer.isAnswer)
        .value();
}
