// What the app does to other programs at the person's request: quitting an app (its windows asked to close
// through the window manager, SIGTERM when it has none), a process, a technical or forced quit, with the
// confirmations, explanations and toasts around them. Every signal goes to an exact process (pid and start
// time) re-checked just before it is sent, and app rows are looked up again in the newest update first.

#include "QuorvelApp/Model/AppModel.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "Platform/DesktopWindows/WindowCloser.hpp"

#include <QTimer>

#include <cerrno>
#include <csignal>
#include <set>

namespace quorvel {

namespace {

// Builds the two-button form of Dialog: the trailing true separates it from the one-button message
// that inform makes with false. The parameter order here differs from the order of Dialog's own
// fields, where style comes before destructive.
Dialog question(std::string title, std::string text, std::string button, bool destructive = false,
                Dialog::Style style = Dialog::Style::informational)
{
    return Dialog{std::move(title), std::move(text), std::move(button), style, destructive, true};
}

} // namespace

// --- Dialogs ---

void AppModel::confirm(const std::string& title, const std::string& text, const std::string& button, bool destructive,
                       std::function<void()> action)
{
    // Passing the answer through present means a refusal simply drops the action, and so does a
    // model that was destroyed while the question was open.
    present(question(title, text, button, destructive), [action = std::move(action)](bool first) {
        if (first)
            action();
    });
}

void AppModel::inform(const std::string& title, const std::string& text)
{
    present(Dialog{title, text, quorvel::tr("Leave It Running"), Dialog::Style::warning, false, false}, [](bool) {});
}

void AppModel::present(const Dialog& dialog, std::function<void(bool)> done)
{
    // Without a dialog service `done` never runs, so a question that can't be shown counts as not
    // confirmed and nothing is quit.
    if (!services_.dialogs)
        return;
    // The callback gets only a weak handle to the model. Callers may therefore capture a plain
    // `this` in `done`: it runs only if alive_ still exists when the answer arrives.
    std::weak_ptr<AppModel*> model = alive_;
    // The answer may come long after: a model gone by then does nothing.
    services_.dialogs->present(dialog, [model, done = std::move(done)](bool first) {
        if (model.lock())
            done(first);
    });
}

// --- Look-ups used by the actions ---

const GuideEntry* AppModel::guideEntry(const AppGroup& group) const
{
    // The code below takes front(), which needs at least one process. Callers treat a null entry
    // as "no guide text for this row".
    if (group.processes.empty())
        return nullptr;
    // The main process speaks for the row. The first process stands in when the row has no main
    // pid, or when that pid is not among its processes.
    const ProcessSample* representative = &group.processes.front();
    if (group.mainPID)
        for (const ProcessSample& process : group.processes)
            if (process.pid == *group.mainPID) {
                representative = &process;
                break;
            }
    return snapshot().guide.entryOf(representative->id());
}

std::string AppModel::cpuNote(const AppGroup& group) const
{
    // The limit is inclusive: a share of 1.0 is reported with its figure, while 0.9 reads as idle.
    if (group.cpuShare >= 1.0)
        return trf("It was using %@ of your Mac.", Format::percent(group.cpuShare, false));
    return quorvel::tr("It was idle.");
}

std::string AppModel::shownName(const ProcessSample& process) const
{
    // An entry may exist without a display name, so both cases fall back to the name the process
    // itself carries.
    const GuideEntry* entry = snapshot().guide.entryOf(process.id());
    return entry && !entry->displayName.empty() ? entry->displayName : process.name;
}

std::optional<AppGroup> AppModel::currentRow(const std::string& id) const
{
    // The newest update first: the shown snapshot is hours old while nothing is visible.
    if (auto newest = latestGroup(id))
        return newest;
    return group(id);
}

// --- One-click fixes ---

void AppModel::perform(const FixAction& action, const std::optional<Finding>& finding, std::optional<Uuid> alertID)
{
    // Noted before anything is sent, because beginFix opens a session only for a quit that answers
    // a fix already started.
    if (finding)
        notePendingFix(*finding);
    // Drops the alert left by an earlier fix, so that a quit started here can't answer it. It is
    // set again below only when this call came from an alert and its target was found.
    pendingAlert_.reset();
    if (const auto* quitApp = std::get_if<FixAction::QuitApp>(&action.kind)) {
        // The shown snapshot is what the person clicked on, so it is searched first. The newest
        // update covers a row that has appeared since, for instance one named by an alert while
        // nothing was visible.
        auto row = group(quitApp->groupID);
        if (!row)
            row = latestGroup(quitApp->groupID);
        if (!row)
            return;
        if (alertID)
            pendingAlert_ = PendingAlert{*alertID, row->id};
        // An action without confirmation text counts as already decided. That skips the question
        // only for rows rated yes; quit still asks or explains for the others.
        quit(*row, action.confirmation, !action.confirmation.has_value());
    } else if (const auto* quitProcess = std::get_if<FixAction::QuitProcess>(&action.kind)) {
        auto found = process(quitProcess->key);
        if (!found)
            found = latestProcess(quitProcess->key);
        if (!found) {
            showToast(quorvel::tr("That process has already stopped."));
            return;
        }
        if (alertID)
            pendingAlert_ = PendingAlert{*alertID, found->second.id};
        // The sample and row are copied, since the confirmation below may be answered after newer
        // updates have replaced the snapshot they came from.
        auto [sample, row] = *found;
        if (action.confirmation)
            confirm(action.title, *action.confirmation, action.title, false,
                    [this, sample, row] { terminate(sample, row, SIGTERM); });
        else
            terminate(sample, row, SIGTERM);
    } else {
        // Any action that quits neither an app nor a process leads to the Storage screen. The
        // popover is closed first and the main window then opened to show it.
        setScreen(Screen::storage);
        closePopover();
        openMainWindow();
    }
}

// --- Quitting apps ---

void AppModel::quit(const AppGroup& group, const std::optional<std::string>& confirmation, bool alreadyDecided)
{
    // Only an app row with a known main process can be quit as a whole, because everything after
    // this works from that pid.
    if (group.kind != AppGroup::Kind::app || !group.mainPID) {
        explainCantQuit(group);
        return;
    }
    // The rating decides in three steps: restarts and no are refused with an explanation, yes may
    // go ahead without a question, and whatever remains, including a missing rating, is asked
    // about first.
    std::optional<SafeToQuit> safe = group.safe.kind;
    if (safe == SafeToQuit::restarts || safe == SafeToQuit::no) {
        explainCantQuit(group);
        return;
    }
    std::int32_t pid = *group.mainPID;
    // Both conditions matter. A row rated yes with confirmation text still asks unless the caller
    // has decided, and alreadyDecided alone never skips the question for a row with another
    // rating.
    if (safe == SafeToQuit::yes && (alreadyDecided || !confirmation)) {
        terminateApp(pid, group);
        return;
    }
    std::string text;
    if (confirmation) {
        text = *confirmation;
    } else {
        text = trf("Save your work in %@ first.", group.name);
        if (const GuideEntry* entry = guideEntry(group))
            text += " " + entry->quitEffect;
    }
    // The pid is fixed when the question is put. If the app has restarted under another pid by the
    // time of the answer, terminateApp finds the mismatch and sends nothing.
    confirm(trf("Quit %@?", group.name), text,
            trf("Quit %@", group.name), false,
            [this, pid, group] { terminateApp(pid, group); });
}

AppModel::QuitSent AppModel::askToQuit(const ProcessKey& target, const std::vector<ProcessKey>& owners)
{
    // ESRCH makes a missing signaller look like a process that has gone, so callers need no
    // separate case for it.
    if (!services_.signaller)
        return {ESRCH, false};
    // Only windows of the exact processes that still run: a pid reused since the sample is left alone.
    std::set<std::int32_t> running;
    for (const ProcessKey& owner : owners)
        if (services_.signaller->isRunning(owner))
            running.insert(owner.pid);
    // The order of the tests matters: windows are asked to close only once the target itself is
    // known to be running. If askToClose returns an empty result, no window took the request and
    // the signal below is used instead.
    if (services_.windows && running.count(target.pid) > 0 && !services_.windows->askToClose(running).empty())
        return {0, true};
    return {services_.signaller->send(target, SIGTERM), false};
}

void AppModel::terminateApp(std::int32_t pid, const AppGroup& group)
{
    // The row as the newest update has it: the app must still run with this main process.
    std::optional<ProcessKey> key;
    std::vector<ProcessKey> members;
    // The look-up is repeated because a confirmation may have been open for a while. A row that
    // vanished or has a new main pid leaves `key` empty, which becomes ESRCH below and is reported
    // as already stopped.
    if (auto row = currentRow(group.id); row && row->mainPID == pid)
        for (const ProcessSample& process : row->processes) {
            members.push_back(process.id());
            if (process.pid == pid)
                key = process.id();
        }
    QuitSent sent = key ? askToQuit(*key, members) : QuitSent{ESRCH, false};
    int failure = sent.failure;
    if (failure == ESRCH) {
        showToast(trf("%@ has already stopped.", group.name));
        return;
    }
    if (failure != 0) {
        showToast(trf("%@ didn\u2019t respond to Quit.", group.name));
        return;
    }
    // Reached only after the request went out, so a declined or failed quit leaves the alert
    // unanswered and adds no event.
    answerPendingAlert(group.id);
    logEvent(trf("You quit %@", group.name), cpuNote(group), group);
    // The bundle path is what undoFix can reopen the app from. The process key is passed only when
    // windows were asked to close, since only then may the app be waiting for a person to save.
    beginFix(group, group.name, group.bundlePath, std::nullopt,
             sent.windowsAsked ? std::optional<ProcessKey>(*key) : std::nullopt);

    // `key` is set here, because an empty one gave ESRCH and returned above. Plain copies go into
    // the delayed check, as `group` is only a reference and may be gone in 10 seconds.
    ProcessKey quitKey = *key;
    std::string name = group.name;
    std::string id = group.id;
    runAfter(stillOpenAfter, [this, quitKey, name, id] { checkStillOpen(quitKey, name, id); });
}

void AppModel::checkStillOpen(const ProcessKey& key, const std::string& name, const std::string& id)
{
    // The key holds the start time as well as the pid, so a new process that reused the pid does
    // not count as still open.
    if (!services_.signaller || !services_.signaller->isRunning(key))
        return;
    auto row = latestGroup(id);
    // The process must also still be the main process of its row in the newest update. Otherwise
    // the dialog would name an app that it no longer stands for.
    if (!row || row->mainPID != key.pid)
        return;
    Dialog dialog{trf("%@ is still open", name),
                  quorvel::tr("It may be waiting for you to save something. You can go to it, or force it to quit, which "
                     "loses unsaved work."),
                  quorvel::tr("Force Quit"), Dialog::Style::critical, true, true};
    // Only the first button acts, and it kills the exact process that was checked. The other
    // answer leaves the app open.
    present(dialog, [this, key](bool first) {
        if (first && services_.signaller)
            services_.signaller->send(key, SIGKILL);
    });
}

void AppModel::forceQuit(const AppGroup& group)
{
    if (group.kind != AppGroup::Kind::app || !group.mainPID) {
        explainCantQuit(group);
        return;
    }
    std::int32_t pid = *group.mainPID;
    Dialog dialog = question(trf("Force quit %@?", group.name),
                             trf("%@ closes at once, without a chance to save. Anything unsaved is lost.", group.name),
                             quorvel::tr("Force Quit"), true, Dialog::Style::critical);
    present(dialog, [this, pid, group](bool first) {
        if (!first)
            return;
        // The key is looked up after the answer, not before the question, so the kill goes to the
        // process that is the row's main one now. No match leaves it empty, and the failure path
        // then reports it.
        std::optional<ProcessKey> key;
        if (auto row = currentRow(group.id); row && row->mainPID == pid)
            for (const ProcessSample& process : row->processes)
                if (process.pid == pid)
                    key = process.id();
        int failure = key && services_.signaller ? services_.signaller->send(*key, SIGKILL) : ESRCH;
        // Recorded only when the kill went through; a failure says why, as for any quit.
        if (failure != 0) {
            showSignalFailure(failure, group.name);
            return;
        }
        logEvent(trf("You force quit %@", group.name), cpuNote(group), group);
    });
}

// --- Quitting processes ---

void AppModel::quit(const ProcessSample& process, const AppGroup& group)
{
    // Quitting an app's main process ends the app, so it takes the route for whole apps, with its
    // rating, its question and the check for an app that stays open.
    if (group.kind == AppGroup::Kind::app && group.mainPID == process.pid) {
        quit(group, std::nullopt, false);
        return;
    }
    const GuideEntry* entry = snapshot().guide.entryOf(process.id());
    // Copies of the process and row are captured, because the answer comes after this call has
    // returned.
    auto ask = [this, process, group](const std::string& title, const std::string& text) {
        confirm(title, text, quorvel::tr("Quit"), false, [this, process, group] { terminate(process, group, SIGTERM); });
    };
    if (entry) {
        if (entry->safeToQuit == SafeToQuit::restarts || entry->safeToQuit == SafeToQuit::no) {
            explainCantQuit(process, *entry);
            return;
        }
        if (entry->safeToQuit == SafeToQuit::yes) {
            terminate(process, group, SIGTERM);
            return;
        }
        // Ratings other than restarts, no and yes end up here. The warning names the app rather
        // than the process, since that is where a person's unsaved work would be.
        ask(trf("Quit %@?", shownName(process)),
            trf("Save your work in %@ first.", group.name) + " " + entry->quitEffect);
        return;
    }
    std::string text =
        group.kind == AppGroup::Kind::app
            ? trf("We don\u2019t have a guide for %@ yet. It is part of %@, so save your work in %@ first.", process.name, group.name, group.name)
            : trf("We don\u2019t have a guide for %@ yet. Quit it only if you know what it is.", process.name);
    ask(trf("Quit %@?", process.name), text);
}

void AppModel::technicalQuit(const ProcessSample& process, const AppGroup& group, bool force)
{
    const GuideEntry* entry = snapshot().guide.entryOf(process.id());
    // Only a rating of no raises the warning. A process that restarts by itself is asked about in
    // the ordinary way, with the guide's account of the effect added.
    bool guideSaysNo = entry && entry->safeToQuit == SafeToQuit::no;
    std::string text;
    if (guideSaysNo) {
        text = quorvel::tr("The process guide says not to quit this one.") + " " + entry->quitEffect;
    } else {
        text = force ? trf("%@ stops at once, without a chance to save or tidy up.", process.name)
                     : trf("%@ is asked to stop.", process.name);
        if (entry)
            text += " " + entry->quitEffect;
    }
    std::string title = force ? trf("Force quit %@?", process.name)
                              : trf("Quit %@?", process.name);
    std::string button = guideSaysNo ? quorvel::tr("Quit Anyway") : force ? quorvel::tr("Force Quit") : quorvel::tr("Quit");
    // Either reason is enough for the critical style: a polite quit that the guide advises against
    // looks as serious as a force quit.
    bool severe = guideSaysNo || force;
    present(question(title, text, button, severe, severe ? Dialog::Style::critical : Dialog::Style::informational),
            [this, process, group, force](bool first) {
                if (first)
                    terminate(process, group, force ? SIGKILL : SIGTERM);
            });
}

void AppModel::showSignalFailure(int error, const std::string& name)
{
    if (error == EPERM)
        showToast(trf("Quorvel can\u2019t quit %@. It belongs to macOS.", name));
    else
        showToast(trf("%@ has already stopped.", name));
}

void AppModel::terminate(const ProcessSample& process, const AppGroup& group, int signal)
{
    // The process is its own only owner here, so windows of the app's other processes are not
    // asked to close. Signals other than SIGTERM skip the windows and go straight to the
    // signaller.
    QuitSent sent = signal == SIGTERM ? askToQuit(process.id(), {process.id()})
                    : services_.signaller ? QuitSent{services_.signaller->send(process.id(), signal), false}
                                          : QuitSent{ESRCH, false};
    int failure = sent.failure;
    if (failure != 0) {
        showSignalFailure(failure, process.name);
        return;
    }
    std::string detail;
    if (process.cpuOfOneCore)
        detail = trf("It was using %@ of a CPU core.", Format::percent(*process.cpuOfOneCore, false));
    std::string name = shownName(process);
    answerPendingAlert(group.id);
    // The selection stays on the quit process: the panel then says it ended, rather than moving on to
    // another process of the row that the person never picked.
    logEvent(trf("You quit %@", name), detail, group);

    std::vector<std::string> parts;
    if (group.kind == AppGroup::Kind::app)
        parts.push_back(trf("%@ is still open.", group.name));
    // The process may have been found only in the newest update, as perform allows, so that
    // update's guide is tried when the shown one has no entry.
    const GuideEntry* entry = snapshot().guide.entryOf(process.id());
    if (!entry && latest_)
        entry = latest_->snapshot.guide.entryOf(process.id());
    if (entry && !entry->quitEffect.empty())
        parts.push_back(entry->quitEffect);
    std::string note;
    // A space goes before every part but the first: "Editor is still open." and "Its previews
    // stop." become one line of two sentences. With no parts the note is an empty string, not an
    // absent one.
    for (const std::string& part : parts)
        note += (note.empty() ? "" : " ") + part;
    // No reopen path is given, since a single process, unlike an app, has no bundle of its own to
    // start again from.
    beginFix(group, name, std::nullopt, note, sent.windowsAsked ? std::optional<ProcessKey>(process.id()) : std::nullopt);
}

// --- Explanations ---

void AppModel::explainCantQuit(const AppGroup& group)
{
    // The entry may be null, so the text below has a wording for unknown programs and another for
    // the rest. The title needs only the row's own rating.
    const GuideEntry* entry = guideEntry(group);
    std::string title = group.safe.kind == SafeToQuit::restarts
                            ? trf("%@ restarts by itself", group.name)
                            : trf("Leave %@ running", group.name);
    // Without a guide entry a stray program is only unknown to us, not a part of the system.
    std::string text = entry ? entry->quitEffect + " " + entry->advice
                       : group.kind == AppGroup::Kind::unknown
                           ? trf("Quorvel doesn't have a guide for %@ yet, so it leaves it running.", group.name)
                           : quorvel::tr("This is part of macOS. Your Mac needs it, so Quorvel leaves it running.");
    inform(title, text);
}

void AppModel::explainCantQuit(const ProcessSample& process, const GuideEntry& entry)
{
    std::string name = entry.displayName.empty() ? process.name : entry.displayName;
    std::string title = entry.safeToQuit == SafeToQuit::restarts
                            ? trf("%@ restarts by itself", name)
                            : trf("Leave %@ running", name);
    inform(title, entry.quitEffect + " " + entry.advice);
}

void AppModel::answerPendingAlert(const std::string& groupID)
{
    // The row must match, so quitting a different app while a question is pending does not mark
    // this alert as answered.
    if (!pendingAlert_ || pendingAlert_->groupID != groupID)
        return;
    // The id is copied out first because reset destroys the value it is read from.
    Uuid id = pendingAlert_->id;
    pendingAlert_.reset();
    markAnswered(id, "quit");
}

void AppModel::runAfter(double seconds, std::function<void()> work)
{
    std::weak_ptr<AppModel*> model = alive_;
    auto guarded = [model, work = std::move(work)] {
        if (model.lock())
            work();
    };
    // An injected scheduler takes precedence over the Qt timer. Both get the guarded work, so
    // neither runs it on a destroyed model.
    if (services_.after) {
        services_.after(seconds, std::move(guarded));
        return;
    }
    // Seconds become whole milliseconds, with any remainder cut off: the 10 seconds of
    // stillOpenAfter give 10000. Passing `this` as context also ties the timer to the model's
    // life.
    QTimer::singleShot(static_cast<int>(seconds * 1000), this, std::move(guarded));
}

} // namespace quorvel
