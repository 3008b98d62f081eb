/*
 * Checks how alert rules and alert events are turned into JSON and read back. Reading is strict
 * about required fields and value types but ignores unknown keys, and a failure gives an empty
 * optional instead of a half-filled record. The tests also pin the raw rule names and the order of
 * the default rules, which saved data and code that picks rules by index depend on.
 */
#include "QuorvelCore/Alerts/AlertEvent.hpp"
#include "QuorvelCore/Alerts/AlertRule.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace quorvel {
namespace {

// Text that is not JSON and JSON that is not a valid rule both end as nullopt. A typo in a row
// that expects nullopt would therefore go unnoticed.
std::optional<AlertRule> ruleFrom(const char* text)
{
    auto value = json::parse(text);
    return value ? AlertRule::fromJson(*value) : std::nullopt;
}

TEST(AlertRuleTest, DecodesStrictlyWhatTheRuleNeedsAndLenientlyTheRest)
{
    struct Case {
        const char* json;
        std::optional<AlertRule> expected;
    };
    // A null duration counts as absent and the unknown colour key is skipped. A value of the wrong
    // type rejects the whole rule, even for an optional level: "95" in quotes is not read as 95,
    // nor 1 as true.
    const Case cases[] = {
        {R"({"id":"heat","enabled":false})", AlertRule{AlertRule::ID::heat, false, {}, {}}},
        {R"({"id":"cpu.app","enabled":true,"threshold":50,"duration":null,"colour":"red"})",
         AlertRule{AlertRule::ID::cpuApp, true, 50.0, {}}},
        {R"({"id":"disk.free","enabled":true,"threshold":12.5,"duration":30})",
         AlertRule{AlertRule::ID::diskFree, true, 12.5, 30.0}},
        {R"({"id":"act.now","enabled":true})", AlertRule{AlertRule::ID::actNow, true, {}, {}}},
        {R"({"id":"cpu.fast","enabled":true})", std::nullopt},
        {R"({"id":"heat"})", std::nullopt},
        {R"({"id":"heat","enabled":1})", std::nullopt},
        {R"({"id":"heat","enabled":true,"threshold":"95"})", std::nullopt},
        {R"({"enabled":true,"threshold":95})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruleFrom(c.json), c.expected) << c.json;
}

TEST(AlertRuleTest, EncodesOnlyTheLevelsItHas)
{
    AlertRule heatOff{AlertRule::ID::heat, false, {}, {}};
    // Levels without a value are left out, not written as null, and the keys come out in
    // alphabetical order.
    EXPECT_EQ(json::dump(heatOff.toJson()), R"({"enabled":false,"id":"heat"})");
    AlertRule cpu{AlertRule::ID::cpuApp, true, 80.0, 120.0};
    EXPECT_EQ(AlertRule::fromJson(cpu.toJson()), cpu);
}

TEST(AlertRuleTest, KindsAndDefaults)
{
    auto kinds = allCases<AlertRule::ID>();
    std::vector<std::string> raws;
    for (AlertRule::ID kind : kinds)
        raws.emplace_back(rawValue(kind));
    // These strings are what fromJson accepts as an id, so renaming one makes rules and events
    // saved under the old name unreadable.
    EXPECT_EQ(raws, (std::vector<std::string>{"cpu.app", "memory.red", "heat", "battery.drain", "hung",
                                              "startup.new", "unsigned.start", "disk.free", "act.now"}));

    const auto& defaults = AlertRule::defaults();
    // A hard assert, because the lines below index up to 7. There are nine kinds but eight
    // defaults: act.now has no default rule.
    ASSERT_EQ(defaults.size(), 8u);
    EXPECT_EQ(defaults[0], (AlertRule{AlertRule::ID::cpuApp, true, 80.0, 120.0}));
    EXPECT_EQ(defaults[2], (AlertRule{AlertRule::ID::heat, true, 95.0, {}}));
    EXPECT_EQ(defaults[3], (AlertRule{AlertRule::ID::batteryDrain, true, 15.0, {}}));
    EXPECT_EQ(defaults[7], (AlertRule{AlertRule::ID::diskFree, false, 20.0, {}}));
    for (const AlertRule& rule : defaults)
        EXPECT_NE(rule.id, AlertRule::ID::actNow);
}

TEST(AlertRuleTest, OneBadRuleSpoilsTheList)
{
    auto good = json::parse(R"([{"id":"heat","enabled":true,"threshold":90},{"id":"hung","enabled":false}])",
                            json::Kind::array);
    ASSERT_TRUE(good);
    auto rules = AlertRule::listFromJson(*good);
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->size(), 2u);

    // The first rule is valid, but the unknown id in the second makes the whole list fail, so a
    // caller never gets a shortened list.
    auto bad =
        json::parse(R"([{"id":"heat","enabled":true},{"id":"nope","enabled":true}])", json::Kind::array);
    ASSERT_TRUE(bad);
    EXPECT_FALSE(AlertRule::listFromJson(*bad));
}

AlertEvent sampleEvent()
{
    // bundlePath and answer stay unset so that the test can see them left out. The quarter second
    // is exact in binary, so the date can be compared after a round trip.
    AlertEvent event;
    event.id = Uuid::random();
    event.at = 1'800'000'123.25;
    event.rule = AlertRule::ID::cpuApp;
    event.subject = "app:/usr/share/applications/Editor.desktop";
    event.title = "Editor is using a lot of CPU";
    event.detail = "85% of a core \u00B7 2 min";
    event.groupID = event.subject;
    event.actionTitle = "Quit Editor";
    return event;
}

TEST(AlertEventTest, WritesTheLogFormAndReadsItBack)
{
    AlertEvent event = sampleEvent();
    json::Value object = event.toJson();

    // Dates count from 2001-01-01; identifiers are upper-case; absent texts are left out.
    EXPECT_DOUBLE_EQ(object["at"].get<double>(), 1'800'000'123.25 - 978'307'200.0);
    // The pattern has to match the whole text and has no lower-case letters. The fixed 4 and the
    // [89AB] are the version and variant digits of a random UUID.
    EXPECT_TRUE(
        std::regex_match(object["id"].get<std::string>(),
                         std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
    EXPECT_FALSE(object.contains("bundlePath"));
    EXPECT_FALSE(object.contains("answer"));

    auto text = json::dump(object);
    ASSERT_TRUE(text);
    auto parsed = json::parse(*text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(AlertEvent::fromJson(*parsed), event);
}

TEST(AlertEventTest, RequiredFieldsAndLenientOptionals)
{
    // The id is in lower case, groupID is null and extra is unknown, and all three are accepted.
    // The subject is empty but present, which is enough; leaving it out is not.
    const char* complete = R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","at":0,"rule":"heat","subject":"",
        "title":"Your Mac is at 96°","detail":"x","groupID":null,"isRead":true,"answer":"ignore","extra":[1]})";
    auto event = AlertEvent::fromJson(*json::parse(complete));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->id.text(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Zero in the log is the start of 2001, which is 978307200 in the Unix seconds that the event
    // holds.
    EXPECT_DOUBLE_EQ(event->at, 978'307'200.0);
    EXPECT_FALSE(event->groupID);
    EXPECT_EQ(event->answer, "ignore");

    json::Value base = *json::parse(complete);
    for (const char* required : {"id", "at", "rule", "subject", "title", "detail", "isRead"}) {
        // A fresh copy each time, so exactly one field is missing.
        json::Value without = base;
        without.erase(required);
        EXPECT_FALSE(AlertEvent::fromJson(without)) << required;
    }
    // bundlePath may be missing, but a number in its place still rejects the event.
    for (auto [key, bad] : std::vector<std::pair<const char*, json::Value>>{
             {"id", "not-a-uuid"}, {"rule", "cpu.fast"}, {"isRead", 0}, {"at", "0"}, {"bundlePath", 3}}) {
        json::Value wrong = base;
        wrong[key] = bad;
        EXPECT_FALSE(AlertEvent::fromJson(wrong)) << key;
    }
}

} // namespace
} // namespace quorvel
