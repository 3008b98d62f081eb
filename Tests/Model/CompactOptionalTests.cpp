#include "QuorvelCore/Model/CompactOptional.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace quorvel;

namespace {

// Readings as the pass can compute them: a NaN or an infinity from a division is a present value.
std::vector<std::optional<double>> doubleReadings()
{
    volatile double zero = 0;
    return {std::nullopt,
            0.0,
            -0.0,
            42.5,
            zero / zero,
            -(zero / zero),
            1 / zero,
            std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::max()};
}

std::vector<std::optional<std::uint64_t>> sizeReadings()
{
    // The maximum is what ps's resident size saturates to.
    return {std::nullopt, 0, 1024, std::numeric_limits<std::uint64_t>::max()};
}

template <class T> void expectSameAsStdOptional(const std::vector<std::optional<T>>& readings)
{
    for (const auto& a : readings) {
        CompactOptional<T> compact = a;
        EXPECT_EQ(compact.has_value(), a.has_value());
        EXPECT_EQ(static_cast<bool>(compact), a.has_value());
        std::optional<T> back = compact;
        EXPECT_EQ(back.has_value(), a.has_value());
        if (a) {
            EXPECT_EQ(std::memcmp(&*back, &*a, sizeof(T)), 0) << "the value's bits come back unchanged";
        }
        for (const auto& b : readings) {
            CompactOptional<T> other = b;
            EXPECT_EQ(compact == other, a == b) << (a ? *a : -1) << " vs " << (b ? *b : -1);
            EXPECT_EQ(compact == b, a == b);
        }
    }
}

} // namespace

TEST(CompactOptional, PresenceAndEqualityMatchStdOptionalForEveryReading)
{
    expectSameAsStdOptional(doubleReadings());
    expectSameAsStdOptional(sizeReadings());
}

TEST(CompactOptional, AssignmentAndAccessFollowStdOptional)
{
    CompactOptional<double> value;
    EXPECT_THROW(value.value(), std::bad_optional_access);
    EXPECT_EQ(value.value_or(7), 7.0);

    value = 3;
    EXPECT_EQ(value.value(), 3.0);
    EXPECT_EQ(value.value_or(7), 3.0);
    *value += 1;
    EXPECT_EQ(value, 4.0);

    value = {}; // empties, as it does a std::optional (not a zero)
    EXPECT_FALSE(value);
    value = std::optional<double>(5);
    EXPECT_EQ(value, 5.0);
    value = std::nullopt;
    EXPECT_EQ(value, std::nullopt);
    value = 6;
    value.reset();
    EXPECT_FALSE(value.has_value());
}

TEST(ProcessSampleJson, EdgeReadingsWriteTheSameJsonAsBefore)
{
    ProcessSample sample;
    sample.name = "ps";
    sample.rssApprox = std::numeric_limits<std::uint64_t>::max();
    sample.cpuOfOneCore = 0;
    json::Value object = sample.toJson();
    EXPECT_EQ(object["rssApprox"], std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(object["cpuOfOneCore"], 0.0);
    EXPECT_EQ(ProcessSample::fromJson(object), sample);

    // A rate computed as NaN or infinity is still a reading: the document holding it is refused as a whole,
    // never written with the field quietly left out.
    volatile double zero = 0;
    for (double broken : {zero / zero, 1 / zero}) {
        ProcessSample bad = sample;
        bad.cpuShare = broken;
        EXPECT_TRUE(bad.toJson().contains("cpuShare"));
        EXPECT_FALSE(json::dump(bad.toJson()));
    }
}
