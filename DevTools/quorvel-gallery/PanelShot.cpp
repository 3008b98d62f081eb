/*
 * Finds one app row or process by name in a fixture and builds a process panel showing it. The
 * name is looked up in a copy of the model's snapshot, so a failed lookup leaves the model
 * unchanged; on success the copy is published back with its selection and guide matches. The panel
 * then draws on invented details and a fixed clock.
 */
#include "PanelShot.hpp"

#include "../Support/DeveloperGuide.hpp"

#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/ProcessPanel/ProcessPanel.hpp"
#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>

namespace quorvel::gallery {

namespace {

// The four-iterator std::equal answers false when the lengths differ. The cast matters because
// tolower is undefined for negative char values.
bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                  std::tolower(static_cast<unsigned char>(y)); });
}

// All rows are tried before any process, so "firefox" picks a row called "Firefox" even if a
// process has that exact name. Among equals the first in snapshot order wins.
std::optional<Selection> selectionNamed(const Snapshot& snapshot, const std::string& name)
{
    for (const AppGroup& row : snapshot.apps)
        if (sameIgnoringCase(row.name, name))
            return Selection::group(row.id);
    for (const AppGroup& row : snapshot.apps)
        for (const ProcessSample& process : row.processes)
            if (process.name == name)
                return Selection::process(process.id());
    return std::nullopt;
}

// Every process of the snapshot matched against the guide, as a sampling pass would.
void matchGuide(Snapshot& snapshot)
{
    const std::shared_ptr<const ProcessGuide> guide = devtools::loadDeveloperGuide();
    for (const AppGroup& row : snapshot.apps)
        for (const ProcessSample& process : row.processes) {
            // Bundle ID and row name join the match only for app rows; other processes go by their
            // own name and path.
            const bool isApp = row.kind == AppGroup::Kind::app;
            if (auto found = guide->match(process.name, process.path, std::optional<std::string>(),
                                          isApp ? row.bundleID : std::nullopt,
                                          isApp ? std::optional<std::string>(row.name) : std::nullopt))
                snapshot.guide.emplace(process.id(), std::move(*found));
        }
}

ProcessDetails madeUpDetails(const ProcessSample& process, double now)
{
    ProcessDetails details;
    const std::string program = process.path.value_or(process.name);
    const std::vector<std::string> arguments{program, "--profile", "default", "--password", "hunter2"};
    details.shownCommandLine = CommandLineMask::maskedLine(arguments);
    details.openFiles = 48;
    details.networkConnections = 6;
    details.started = now - 3 * 3600;
    details.trust = process.path ? TrustReader::read(*process.path) : TrustInfo::unknown;
    return details;
}

} // namespace

std::unique_ptr<QWidget> panelShot(AppModelFixture& fixture, const std::string& choice, std::string& error)
{
    // Splits at the first colon only: "plain:a:b" gives the face "plain" and the name "a:b".
    // Without a colon the whole text is the face and the name stays empty.
    const std::size_t colon = choice.find(':');
    const std::string face = choice.substr(0, colon);
    const std::string name = colon == std::string::npos ? std::string() : choice.substr(colon + 1);
    if (face != "plain" && face != "technical") {
        error = "panel shots are panel:plain:NAME or panel:technical:NAME";
        return nullptr;
    }
    AppModel& model = fixture.model();
    AppModel::PublishedState state;
    state.snapshot = model.snapshot();
    state.verdict = model.verdict();
    state.hasData = true;
    state.screen = Screen::apps;
    matchGuide(state.snapshot);
    state.selection = selectionNamed(state.snapshot, name);
    if (!state.selection) {
        error = "nothing named " + name + " in the fixture";
        return nullptr;
    }
    // Read before the state is moved away below. A snapshot without a positive time gets a fixed
    // one.
    const double now = state.snapshot.at > 0 ? state.snapshot.at : 1'800'000'000;
    model.loadPublishedState(std::move(state));
    model.setCardTab(face == "technical" ? CardTab::technical : CardTab::plain);

    ProcessPanel::Sources sources = ProcessPanel::Sources::forModel(model);
    sources.reader = [now](const ProcessSample& process) { return madeUpDetails(process, now); };
    // Runs the job at once on the calling thread, so the panel waits for no worker.
    sources.background = [](std::function<void()> job) { job(); };
    sources.main = &fixture.main();
    sources.now = [now] { return now; };
    sources.home = "/home/ada";
    auto panel = std::make_unique<ProcessPanel>(model, sources);
    // Runs what is queued on the fixture's main queue, so the panel is returned with that work
    // done.
    fixture.main().runPending();
    return panel;
}

} // namespace quorvel::gallery
