/*
 * Joins the model's snapshots, the idle tracker and the slower Docker and Homebrew reads into one
 * screen. A new snapshot leads to `refresh`, which finds the servers, tracks them, and rewrites
 * the header and, if needed, the rows. `load` runs when the screen is made and whenever the window
 * shows again; its result is stored, put in the two lower sections and followed by a `refresh`.
 * Stopping goes through `stop` for one row and for all idle servers alike, so both ask first. The
 * widgets must be built before the first `refresh` or `load`, since both write to them.
 */
#include "QuorvelApp/Screens/Developer/DeveloperScreen.hpp"

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/GlassCapsule.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToolbarButton.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Developer/DevServerRow.hpp"
#include "QuorvelApp/Screens/Developer/DeveloperFactSection.hpp"
#include "QuorvelApp/Screens/PartScreens/RowTable.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <unistd.h>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

constexpr int sectionSpacing = 22;

} // namespace

DeveloperScreen::DeveloperScreen(AppModel& model, QWidget* parent)
    : DeveloperScreen(model, DeveloperFacts::machine(model), parent)
{
}

DeveloperScreen::DeveloperScreen(AppModel& model, DeveloperFacts facts, QWidget* parent)
    : QWidget(parent), model_(model), facts_(std::move(facts)), frame_(this, q(quorvel::tr("Developer"))),
      load_(loadRunner(model), loadExecutor(model))
{
    // Ports find the servers; network rates tell a server sending data from an idle one.
    if (UpdateSource* sampler = model_.sampler()) {
        sampler->setPortsWanted(true);
        sampler->setNetworkDetail(true);
    }

    auto* capsule = new GlassCapsule;
    auto* openPorts = new ToolbarButton("arrow.up.arrow.down", q(quorvel::tr("Open Ports")), false);
    openPorts_ = openPorts;
    // The button changes the model's current screen and opens nothing itself.
    connect(openPorts, &QAbstractButton::clicked, this, [this] { model_.setScreen(Screen::network); });
    capsule->addWidget(openPorts);
    frame_.pane()->tools()->addWidget(capsule);

    QVBoxLayout* column = frame_.column();
    column->setSpacing(sectionSpacing);
    column->addWidget(buildHeader());
    column->addWidget(buildTable());
    column->addWidget(buildSections());
    column->addStretch(1);

    // The snapshot on screen when it opens is not tracked: tracking starts with the next one.
    trackedAt_ = model_.snapshot().at;
    // Both signals lead to the same refresh. The second matters when there are no servers: having
    // data turns the headline from "Looking for dev servers." into "No dev servers are running."
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { refresh(); });
    // Containers and services change while the window is away: they are read again each time it shows.
    connect(&model_, &AppModel::windowVisibleChanged, this, [this] {
        if (model_.windowVisible())
            load();
    });
    // The refresh fills the table from the current snapshot at once. The read follows, and its
    // result refreshes again.
    refresh();
    load();
}

// Undoes the two requests made in the constructor, so the sampler isn't left collecting ports and
// network detail for a screen that is gone. The sampler may be absent, hence the same check.
DeveloperScreen::~DeveloperScreen()
{
    if (UpdateSource* sampler = model_.sampler()) {
        sampler->setPortsWanted(false);
        sampler->setNetworkDetail(false);
    }
}

// Tracking and idle times both use this clock, so their differences are meaningful. The snapshot's
// own time serves just to tell one snapshot from another.
double DeveloperScreen::now() const
{
    return model_.services().clock->now();
}

// Searched afresh at each call, so the result follows the current snapshot even if the rows
// haven't been redrawn yet.
std::vector<DevServer> DeveloperScreen::servers() const
{
    return DevServers::find(model_.snapshot(), facts_.home);
}

std::vector<DevServer> DeveloperScreen::idle() const
{
    return tracker_.idle(servers(), now());
}

long long DeveloperScreen::idleMinutes(const DevServer& server) const
{
    return tracker_.idleMinutes(server, now());
}

QWidget* DeveloperScreen::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    // The texts and the button start empty; `refresh` fills them before the constructor returns.
    headline_ = new TextLabel(QString(), FontStyle{20, FontWeight::bold}, Theme::label);
    headline_->setTracking(-0.36);
    texts->addWidget(headline_);
    detail_ = wrappedText(QString(), Fonts::bodyLarge, Theme::label2);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    stopIdle_ = new CapsuleButton(QString(), {CapsuleButtonStyle::Kind::primary, CapsuleButtonStyle::Size::large});
    // The idle list is worked out at the click, not taken from the last refresh. A server that a
    // newer snapshot shows working is therefore left out, even if the button's text counted it.
    connect(stopIdle_, &QAbstractButton::clicked, this, [this] { stop(idle()); });
    row->addWidget(stopIdle_, 0, Qt::AlignTop);
    return header;
}

QWidget* DeveloperScreen::buildTable()
{
    const RowTable table =
        makeRowTable(DevServerRow::heading(), q(quorvel::tr("Nothing is listening from a project folder right now.")));
    // The table helper makes the note and the column; both are kept because `refreshRows` shows or
    // hides the note and swaps the rows in the column.
    empty_ = table.empty;
    rowsColumn_ = table.rows;
    return table.widget;
}

QWidget* DeveloperScreen::buildSections()
{
    auto* sections = new QWidget;
    auto* row = new QHBoxLayout(sections);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    dockerSection_ = new DeveloperFactSection(DeveloperFactSection::Kind::docker, q(quorvel::tr("Docker containers")));
    brewSection_ = new DeveloperFactSection(DeveloperFactSection::Kind::homebrew, q(quorvel::tr("Homebrew")));
    // Equal stretch factors share the width evenly between the sections.
    row->addWidget(dockerSection_, 1);
    row->addWidget(brewSection_, 1);
    return sections;
}

// Safe to call at any time after construction, and more than once for a snapshot: tracking happens
// once per snapshot time, the rest is worked out again.
void DeveloperScreen::refresh()
{
    const Snapshot& snapshot = model_.snapshot();
    std::vector<DevServer> found = DevServers::find(snapshot, facts_.home);
    // A finished load also comes here without a new snapshot. Tracking the same one again would
    // move a working server's last busy time forward: seen busy at 100, it would be marked busy at
    // 103 though nothing new was measured.
    if (!trackedAt_ || *trackedAt_ != snapshot.at) {
        trackedAt_ = snapshot.at;
        tracker_.track(found, now());
    }
    // This comes after tracking, so a server found for the first time already has a start for its
    // idle time.
    const std::vector<DevServer> idleNow = tracker_.idle(found, now());

    frame_.pane()->setSubtitle(q(developerScreen::subtitle(found.size(), docker_)));
    DeveloperHeader header =
        developerScreen::header(found.size(), idleNow, snapshot.ports.empty(), model_.hasData());
    headline_->setText(q(header.headline));
    headline_->setAccessibleName(q(header.headline));
    detail_->setText(q(header.detail));
    // The header has button text only when some server counts as idle. Otherwise the old text
    // stays on the hidden button.
    stopIdle_->setVisible(header.stopButton.has_value());
    if (header.stopButton)
        stopIdle_->setText(q(*header.stopButton));
    refreshRows(found);
}

void DeveloperScreen::refreshRows(const std::vector<DevServer>& servers)
{
    // Rows are made anew only when what they show changed, so a row under the pointer stays put between
    // snapshots.
    std::vector<std::string> shown;
    // The key joins pid, start time and the texts a row shows, so a change too small to alter the
    // formatted memory rebuilds nothing. Pid and start time are in it because a restarted server
    // can look the same, while its row would hold the old process and pass that to `stop`.
    for (const DevServer& server : servers)
        shown.push_back(std::to_string(server.pid) + "\n" + std::to_string(server.start) + "\n" + server.project +
                        "\n" + server.tool + "\n" + server.openedIn + "\n" +
                        developerScreen::portText(server.ports) + "\n" +
                        developerScreen::status(server, idleMinutes(server)).text + "\n" +
                        Format::memory(server.memory));
    // With no servers both lists are empty and equal, even on the first call. The second test lets
    // that case through, so the empty note still gets its visibility set.
    if (shown == shownRows_ && !rows_.empty())
        return;
    shownRows_ = std::move(shown);
    // Deletion waits for the event loop, so the old rows leave the layout and are hidden first;
    // otherwise they would stay visible beside the new ones.
    for (DevServerRow* row : rows_) {
        rowsColumn_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    empty_->setVisible(servers.empty());
    // The braces put a copy of the row's server into a list of one, so a single stop takes the
    // same path as stopping all idle servers.
    DevServerRow::Actions actions{
        [this](const DevServer& server) { stop({server}); },
        [this](const DevServer& server) { model_.reveal(server.projectPath); },
    };
    for (const DevServer& server : servers) {
        DeveloperStatus status = developerScreen::status(server, idleMinutes(server));
        auto* row = new DevServerRow(server, q(status.text), status.tone, actions);
        rowsColumn_->addWidget(row);
        rows_.push_back(row);
    }
}

// Returns before anything is stopped: the dialog's answer arrives in the callback, which does the
// work. An empty list opens no dialog.
void DeveloperScreen::stop(const std::vector<DevServer>& servers)
{
    if (servers.empty())
        return;
    // The completion may run after this screen has gone: it holds only the model and copies.
    AppModel* model = &model_;
    auto processes = facts_.processes;
    model_.present(developerScreen::confirmation(servers), [model, processes, servers](bool first) {
        // False stands for any answer but the first button, and then no process is touched.
        if (!first)
            return;
        // The tree is read again now: what the user confirmed is matched by pid and start time against it.
        const std::vector<DevServers::ProcessLink> table = processes ? processes() : DevServers::scanProcesses();
        // Without a signaller each send reports ESRCH, the error for "no such process", instead of
        // using a null pointer.
        ProcessSignaller* signaller = model->services().signaller;
        DevServers::StopActions actions{static_cast<std::int32_t>(::getpid()),
                                        [signaller](const ProcessKey& key, int signal) {
                                            return signaller ? signaller->send(key, signal) : ESRCH;
                                        }};
        // One server that fails doesn't keep the rest from being tried. With 2 of 3 stopped the
        // counts differ, and the toast says that some didn't stop.
        std::size_t stopped = 0;
        for (const DevServer& server : servers)
            if (DevServers::stop(server, table, actions))
                ++stopped;
        model->showToast(developerScreen::toast(stopped == servers.size()));
    });
}

// Everything the background work needs is copied first: the process names from the snapshot and
// the two read functions. The work then uses neither the model nor this screen, which may change
// while it runs.
void DeveloperScreen::load()
{
    std::set<std::string> runningNames;
    for (const AppGroup& group : model_.snapshot().apps)
        for (const ProcessSample& process : group.processes)
            runningNames.insert(process.name);
    auto docker = facts_.docker;
    auto homebrew = facts_.homebrew;
    load_.restart(
        "shown",
        [docker, homebrew, runningNames] {
            Loaded loaded;
            // A missing read function gives the same result as an engine that isn't running or a
            // Homebrew that isn't there, so a partly filled set of facts still finishes loading.
            loaded.docker = docker ? docker() : Docker::Status::notRunning();
            loaded.brew = homebrew ? homebrew(runningNames) : std::nullopt;
            return loaded;
        },
        [this](Loaded loaded) {
            // The results are stored before anything is shown, because the sections and `refresh`
            // read them from the members. `loaded_` has to be true by then, or an absent Homebrew
            // would still read as being looked for. The refresh at the end puts the container
            // count in the subtitle.
            docker_ = std::move(loaded.docker);
            brew_ = std::move(loaded.brew);
            loaded_ = true;
            dockerSection_->show(developerScreen::docker(docker_));
            brewSection_->show(developerScreen::homebrew(brew_, loaded_));
            refresh();
        });
}

} // namespace quorvel
