/*
 * Checks the process records as plain values and as JSON: fallbacks between fields, keys made of
 * pid and start time, round trips, and which malformed objects decode to nothing. fullSample
 * supplies one filled-in sample, and the rejection tests encode it and spoil a single key, so a
 * failure points at that key. keysOf reduces an encoded object to its key names, which lets a test
 * prove that an absent field left no key behind. The tests share no state and can run in any
 * order.
 */
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Model/SafeVerdict.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <unordered_map>

using namespace quorvel;

namespace {

std::set<std::string> keysOf(const json::Value& object)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.insert(key);
    return keys;
}

// The numbers differ from field to field, so a decoder that read one key into another field would
// fail the round trip.
ProcessSample fullSample()
{
    ProcessSample s;
    s.pid = 812;
    s.ppid = 1;
    s.uid = 501;
    s.startTime = 1'700'000'000'123'456ull;
    s.name = "node";
    s.path = "/usr/bin/node";
    s.cpuOfOneCore = 150.5;
    s.cpuShare = 18.8;
    s.footprint = 5'000'000;
    s.peakFootprint = 7'000'000;
    s.rssApprox = 6'000'000;
    s.watts = 1.25;
    s.gpuPercent = 3;
    s.diskReadBps = 10;
    s.diskWriteBps = 20;
    s.netInBps = 30;
    s.netOutBps = 40;
    s.threads = 12;
    s.cpuSeconds = 99.5;
    s.source = ProcessSample::Source::helper;
    return s;
}

} // namespace

TEST(ProcessSample, MemoryPrefersFootprintAndMarksTheFallbackApproximate)
{
    struct Case {
        std::optional<std::uint64_t> footprint, rss, memory;
        bool approximate;
    };
    // Footprint wins even though rss is larger (5,000,000 against 6,000,000). Rss alone is used
    // but flagged approximate, and with neither there is no value and so nothing to flag.
    for (const Case& c :
         {Case{5'000'000, 6'000'000, 5'000'000, false}, Case{std::nullopt, 6'000'000, 6'000'000, true},
          Case{std::nullopt, std::nullopt, std::nullopt, false}}) {
        ProcessSample s;
        s.footprint = c.footprint;
        s.rssApprox = c.rss;
        EXPECT_EQ(s.memory(), c.memory);
        EXPECT_EQ(s.memoryIsApproximate(), c.approximate);
    }
}

TEST(ProcessKey, StartTellsReusedPidsApart)
{
    std::unordered_map<ProcessKey, int> hashed;
    std::map<ProcessKey, int> ordered;
    // The third key repeats the first, so two entries remain. The hash map tests equality and the
    // ordered map tests less-than; either one comparing only pids would end with one entry.
    for (auto key : {ProcessKey{42, 1}, ProcessKey{42, 2}, ProcessKey{42, 1}}) {
        hashed[key]++;
        ordered[key]++;
    }
    EXPECT_EQ(hashed.size(), 2u);
    EXPECT_EQ(ordered.size(), 2u);
    EXPECT_EQ(fullSample().id(), (ProcessKey{812, 1'700'000'000'123'456ull}));
}

TEST(ProcessSampleJson, RoundTripsEveryFieldAndLeavesOutAbsentOnes)
{
    ProcessSample full = fullSample();
    EXPECT_EQ(ProcessSample::fromJson(full.toJson()), full);
    EXPECT_EQ(full.toJson()["source"], "helper");

    ProcessSample bare;
    bare.name = "launchd";
    bare.source = ProcessSample::Source::ps;
    // The numbers left at their defaults are still written, while unset optionals leave out their
    // key instead of writing null.
    EXPECT_EQ(keysOf(bare.toJson()),
              (std::set<std::string>{"pid", "ppid", "uid", "startTime", "name", "source"}));
    EXPECT_EQ(ProcessSample::fromJson(bare.toJson()), bare);
}

TEST(ProcessSampleJson, OptionalKeysMayBeNullButNotMistyped)
{
    json::Value object = fullSample().toJson();
    object["path"] = nullptr;
    auto decoded = ProcessSample::fromJson(object);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->path);

    struct Case {
        const char* key;
        json::Value value;
    };
    // 3,000,000,000 does not fit a signed 32-bit pid, and -1 would wrap if cast to an unsigned
    // uid. Null is refused for name because name is required, unlike path above.
    for (const Case& c :
         {Case{"pid", 1.5}, Case{"pid", "812"}, Case{"pid", 3'000'000'000ll}, Case{"uid", -1},
          Case{"threads", true}, Case{"cpuShare", "high"}, Case{"source", "kernel"}, Case{"name", nullptr}}) {
        json::Value bad = fullSample().toJson();
        bad[c.key] = c.value;
        EXPECT_FALSE(ProcessSample::fromJson(bad)) << c.key << " = " << c.value;
    }
    json::Value missing = fullSample().toJson();
    missing.erase("startTime");
    EXPECT_FALSE(ProcessSample::fromJson(missing));
    EXPECT_FALSE(ProcessSample::fromJson(json::Value::array()));
}

TEST(ProcessKeyJson, RoundTripsAndRejectsMissingStart)
{
    // The start lies above the signed 64-bit maximum of about 9.22e18, so it survives only if it
    // stays unsigned. A negative pid is accepted here.
    ProcessKey key{-1, 18'000'000'000'000'000'000ull};
    EXPECT_EQ(ProcessKey::fromJson(key.toJson()), key);
    EXPECT_FALSE(ProcessKey::fromJson(json::Value{{"pid", 1}}));
}

TEST(SafeToQuit, RawValuesAndCaseOrder)
{
    EXPECT_EQ(fromRaw<SafeToQuit>("saveFirst"), SafeToQuit::saveFirst);
    EXPECT_FALSE(fromRaw<SafeToQuit>("SaveFirst"));
    EXPECT_FALSE(fromRaw<SafeToQuit>("maybe"));
    EXPECT_EQ(rawValue(SafeToQuit::restarts), "restarts");
    constexpr auto cases = allCases<SafeToQuit>();
    // Comparing whole arrays fixes both the number of cases and their order.
    EXPECT_EQ(cases,
              (std::array{SafeToQuit::yes, SafeToQuit::saveFirst, SafeToQuit::restarts, SafeToQuit::no}));
    EXPECT_EQ(fromRaw<AppGroup::Kind>("macOS"), AppGroup::Kind::macOS);
    EXPECT_EQ(fromRaw<ProcessSample::Source>("libproc"), ProcessSample::Source::libproc);
}

TEST(SafeVerdictJson, KindIsLeftOutWhenNone)
{
    SafeVerdict notSure{std::nullopt, "Not sure"};
    EXPECT_EQ(keysOf(notSure.toJson()), (std::set<std::string>{"label"}));
    EXPECT_EQ(SafeVerdict::fromJson(notSure.toJson()), notSure);
    SafeVerdict yes{SafeToQuit::yes, "Yes"};
    EXPECT_EQ(SafeVerdict::fromJson(yes.toJson()), yes);
    // An unknown kind fails the whole verdict; it is not read as a missing kind.
    EXPECT_FALSE(SafeVerdict::fromJson(json::Value{{"kind", "nope"}, {"label", "x"}}));
}

TEST(AppGroup, EqualityCoversNumbersWhileIdStaysTheRowIdentity)
{
    AppGroup a;
    a.id = "com.example.editor";
    a.kind = AppGroup::Kind::app;
    EXPECT_EQ(a.diskWriteBps, 0);
    // Network rates start absent, not at 0, so "not measured" stays distinct from "no traffic".
    EXPECT_FALSE(a.netInBps);
    EXPECT_FALSE(a.netOutBps);
    AppGroup b = a;
    b.cpuShare = 12;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id, b.id);
}
