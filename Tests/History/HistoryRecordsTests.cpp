// History records key sets and dictionaries by value: equal records hash alike, and a change in any one field
// (optional ones included) makes another key.
#include "HistoryTestSupport.hpp"

#include "QuorvelCore/History/FirstLook.hpp"
#include "QuorvelCore/History/HistoryView.hpp"
#include "QuorvelCore/History/PowerLogImporter.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// How many distinct keys `values` make: each variant must be its own key, and a copy of the first none more.
template <class T> std::size_t distinctKeys(std::vector<T> values)
{
    values.push_back(values.front());
    return std::unordered_set<T>(values.begin(), values.end()).size();
}

} // namespace

TEST(HistoryRecords, HashOverAllTheirFields)
{
    AppRecord a = app("app.mail", "Mail");
    AppRecord renamed = a, withPath = a;
    renamed.name = "Post";
    withPath.bundlePath = "/usr/share/applications/mail.desktop";
    EXPECT_EQ(distinctKeys<AppRecord>({a, renamed, withPath}), 3u);

    MinuteSample m = minute("app.mail", 60, 5);
    MinuteSample withEnergy = m, imported = m;
    withEnergy.energyMJ = 0;
    imported.source = 1;
    EXPECT_EQ(distinctKeys<MinuteSample>({m, withEnergy, imported}), 3u);

    SystemMinute s = systemMinute(60);
    SystemMinute hot = s, fans = s, battery = s;
    hot.tempMax = 80;
    fans.fanMax = 0;
    battery.onBattery = true;
    EXPECT_EQ(distinctKeys<SystemMinute>({s, hot, fans, battery}), 4u);

    Incident i;
    i.start = 100;
    i.rule = "heat";
    i.title = "Your Mac ran hot for 4 min";
    Incident open = i, stored = i, named = i;
    open.end = 400;
    stored.id = 7;
    named.appName = "Mail";
    EXPECT_EQ(distinctKeys<Incident>({i, open, stored, named}), 4u);

    EXPECT_EQ(distinctKeys<SeriesPoint>({{60, 1}, {60, 2}, {120, 1}}), 3u);
    EXPECT_EQ(distinctKeys<AppTotal>({{a, 1, 2}, {renamed, 1, 2}, {a, 1, 3}}), 3u);
    EXPECT_EQ(distinctKeys<HistoryView::Pin>({{1, i, 60, 5}, {2, i, 60, 5}, {1, open, 60, 5}}), 3u);
    EXPECT_EQ(distinctKeys<HistoryView::TopApp>({{a, 1, 2}, {a, 1, 3}}), 2u);
    EXPECT_EQ(distinctKeys<FirstLook::Point>({{60, 1}, {60, 2}}), 2u);
    EXPECT_EQ(distinctKeys<FirstLook::Marker>({{1, 60, 5, "Mail on Tuesday evening"}, {1, 60, 5, "Mail"}}),
              2u);
    PowerLogRow row;
    row.bundleID = "com.example.mail";
    PowerLogRow withAne = row;
    withAne.aneEnergyNJ = 3e9;
    EXPECT_EQ(distinctKeys<PowerLogRow>({row, withAne}), 2u);
}
