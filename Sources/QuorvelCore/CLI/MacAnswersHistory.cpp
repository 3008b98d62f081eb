// The answer about the past: what stood out over the last hours and which apps used the most energy.
#include "QuorvelCore/CLI/MacAnswers.hpp"

#include "QuorvelCore/CLI/AnswerText.hpp"
#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>

namespace quorvel {

using AnswerText::oneDecimal;
using AnswerText::whole;

namespace {

// Limits the text only; the JSON lists all the incidents the store returned.
constexpr size_t incidentsShown = 12;

// Takes both the hours asked for and the hours after clamping, and words the clamped ones: 48
// gives "2 days", 30 gives "30 hours", and 500, clamped to 168, gives "7 days".
std::string periodWords(int asked, int hours)
{
    // Comes before the division by 24, which would word a single day as "1 days".
    if (asked == 24)
        return tr("the last 24 hours");
    if (hours % 24 == 0)
        return trf("the last %lld days", hours / 24);
    return trf("the last %lld hours", hours);
}

// A null end means the incident is still going on, which the text marks in words.
json::Value incidentJson(const Incident& incident)
{
    return {{"start", incident.start},
            {"end", incident.end ? json::Value(*incident.end) : json::Value(nullptr)},
            {"title", incident.title},
            {"app", incident.appName ? json::Value(*incident.appName) : json::Value(nullptr)},
            {"needsALook", incident.state > 0}};
}

} // namespace

MacAnswers::Answer MacAnswers::history(const HistoryStore* store, int hours, double now,
                                       std::string_view timeZone)
{
    // The lambda holds a view, not a copy. That is enough because the function is called, if at
    // all, before this call returns.
    return history(store, hours, now, [timeZone] { return std::string(timeZone); });
}

MacAnswers::Answer MacAnswers::history(const HistoryStore* store, int hours, double now,
                                       const std::function<std::string()>& timeZone)
{
    // A missing store is an answer of its own, told apart in the JSON by "available" being false.
    // An existing store with nothing to report gives true and empty arrays.
    if (!store)
        return {tr("There is no history yet. Quorvel records it while the app is running."),
                {{"available", false}}};

    int window = std::clamp(hours, 1, 168);
    // Times are in seconds, so the window is turned from hours to seconds: 24 hours is 86400
    // before now.
    double from = now - window * 3600.0;
    std::string period = periodWords(hours, window);
    std::vector<Incident> incidents = store->incidents(from, now);
    std::vector<AppTotal> apps = store->topApps(from, now, 5, false, now);
    // Apps with under a second of CPU time are dropped after the query, so fewer may remain than
    // were fetched. The energy shares below are taken over those that remain.
    std::erase_if(apps, [](const AppTotal& app) { return app.cpuSeconds < 1; });

    // Beyond 24 hours the same clock time can occur on more than one day, so the weekday is
    // written as well.
    std::string pattern = hours < 25 ? "HH:mm" : "EEE HH:mm";
    std::vector<std::string> lines;
    if (incidents.empty()) {
        lines.push_back(trf("Nothing stood out in %@.", period));
    } else {
        std::string count = incidents.size() == 1
                                ? tr("1 thing")
                                : trf("%lld things", static_cast<long long>(incidents.size()));
        lines.push_back(count + trf(" stood out in %@:", period));
        // Keeps the last twelve of the list: with 30 incidents the loop starts at index 18, while
        // the line above still says 30. The comparison comes first because the unsigned
        // subtraction would wrap around for a shorter list.
        size_t first = incidents.size() > incidentsShown ? incidents.size() - incidentsShown : 0;
        std::string zone = timeZone();
        for (size_t i = first; i < incidents.size(); ++i) {
            const Incident& incident = incidents[i];
            std::string time =
                DateText::formatted(incident.start, pattern, Format::locale().identifier, zone);
            lines.push_back("  " + time + "  " + incident.title + (incident.end ? "" : tr(" (still going)")));
        }
    }
    if (!apps.empty()) {
        // The sum decides the wording of the whole block and guards the division. Above zero, each
        // app gets its share, 300 of 1200 being 25%; otherwise the lines give CPU time.
        double energy = 0;
        for (const AppTotal& app : apps)
            energy += app.energyMJ;
        lines.push_back(energy > 0 ? tr("Used the most energy:") : tr("Used the most CPU:"));
        for (const AppTotal& app : apps) {
            std::string figure =
                energy > 0 ? trf("%@ of the top five's energy", whole(app.energyMJ / energy * 100) + "%")
                           : trf("%@ of CPU time", Format::duration(app.cpuSeconds));
            lines.push_back("  " + AnswerText::cell(AnswerText::shown(app.app.name), 28) + " " + figure);
        }
    }

    Answer answer;
    answer.text = AnswerText::lines(lines);
    answer.json["available"] = true;
    // The window after clamping, so a request for 500 hours reports 168.
    answer.json["hours"] = window;
    answer.json["incidents"] = json::Value::array();
    for (const Incident& incident : incidents)
        answer.json["incidents"].push_back(incidentJson(incident));
    answer.json["topApps"] = json::Value::array();
    // Energy is divided by 1000 to go from millijoules to joules: 2500 becomes 2.5.
    for (const AppTotal& app : apps)
        answer.json["topApps"].push_back({{"name", app.app.name},
                                          {"cpuSeconds", oneDecimal(app.cpuSeconds)},
                                          {"energyJoules", oneDecimal(app.energyMJ / 1000)}});
    return answer;
}

} // namespace quorvel
