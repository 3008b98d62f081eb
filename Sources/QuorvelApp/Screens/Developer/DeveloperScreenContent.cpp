/*
 * Decides what the Developer screen says, without touching a widget or the machine. The tracker
 * remembers by pid when a server was first seen and last busy, and turns that into idle minutes;
 * callers pass in the time and must use the same clock throughout. The functions below it turn
 * servers, idle minutes and the Docker and Homebrew results into header texts, status words, a
 * dialog and row lists. Tracking has to come before asking, since an unknown pid has no idle time.
 */
#include "QuorvelApp/Screens/Developer/DeveloperScreenContent.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

void IdleTracker::track(const std::vector<DevServer>& servers, double now)
{
    for (const DevServer& server : servers) {
        // `try_emplace` leaves an existing entry alone, so the first time stays, while the busy
        // time below is overwritten at each working sight. Seen at 0, 60 and 120 and working at
        // 60, a server has 0 as first seen and 60 as last busy.
        firstSeen_.try_emplace(server.pid, now);
        if (server.isWorking())
            lastBusy_[server.pid] = now;
    }
}

// A server never seen working counts from when it was first seen. It may have been idle longer,
// which is why the texts say "at least". Nothing is returned for a pid that was never tracked.
std::optional<double> IdleTracker::idleSince(std::int32_t pid) const
{
    if (auto busy = lastBusy_.find(pid); busy != lastBusy_.end())
        return busy->second;
    if (auto seen = firstSeen_.find(pid); seen != firstSeen_.end())
        return seen->second;
    return std::nullopt;
}

long long IdleTracker::idleMinutes(const DevServer& server, double now) const
{
    // A working server has no idle time, whatever was tracked before.
    if (server.isWorking())
        return 0;
    // An untracked server gives 0, the same as one that has just gone idle; `idle` tells them
    // apart by asking `idleSince` itself.
    auto since = idleSince(server.pid);
    if (!since)
        return 0;
    // A wall clock set back must not make a negative idle time.
    return std::max(0LL, static_cast<long long>(std::trunc((now - *since) / 60)));
}

// Keeps the order of `servers`. The limit is inclusive and compares whole minutes, cut off and not
// rounded: 299 seconds count as 4 minutes, 300 as 5.
std::vector<DevServer> IdleTracker::idle(const std::vector<DevServer>& servers, double now) const
{
    std::vector<DevServer> result;
    for (const DevServer& server : servers)
        if (!server.isWorking() && idleSince(server.pid) && idleMinutes(server, now) >= idleFrom)
            result.push_back(server);
    return result;
}

namespace developerScreen {

std::string subtitle(std::size_t servers, const std::optional<Docker::Status>& docker)
{
    std::string text = servers == 1 ? tr("1 dev server") : trf("%lld dev servers", servers);
    if (docker && docker->isRunning()) {
        std::size_t count = docker->containers.size();
        text += " \u00B7 ";
        text += count == 1 ? tr("1 container") : trf("%lld containers", count);
    }
    return text;
}

// The first case that fits wins: idle servers, then running ones, then none. Button text comes
// with the idle case alone, and the screen hides its button by that.
DeveloperHeader header(std::size_t servers, const std::vector<DevServer>& idle, bool portsEmpty, bool hasData)
{
    const std::string idleDetail =
        tr("None has done any work for at least 5 minutes. Your code, editors and terminals stay open.");
    const std::string runningDetail =
        tr("Quorvel notes when each one last did any work, so it can tell you which are idle.");
    const std::string noneDetail = tr("When you start one from a project folder, it shows up here with its port "
                                      "and the app you started it from.");
    if (servers > 0 && !idle.empty()) {
        // The total covers the idle servers and not the working ones, because those are what the
        // button stops. The sum is made on the raw figures and formatted once, so no rounding adds
        // up.
        std::uint64_t freed = 0;
        for (const DevServer& server : idle)
            freed += server.memory;
        const std::string size = Format::memory(freed);
        if (idle.size() == 1)
            return {trf("1 dev server is idle. Stopping it frees %@.", size), idleDetail, tr("Stop Idle Server")};
        return {trf("%lld dev servers are idle. Stopping them frees %@.", idle.size(), size), idleDetail,
                tr("Stop Idle Servers")};
    }
    if (servers == 1)
        return {tr("1 dev server is running."), runningDetail, std::nullopt};
    if (servers > 1)
        return {trf("%lld dev servers are running.", servers), runningDetail, std::nullopt};
    // Open ports or any data show that a look has been taken, so finding no servers is a real
    // answer. With neither, the screen says it is still looking.
    if (!portsEmpty || hasData)
        return {tr("No dev servers are running."), noneDetail, std::nullopt};
    return {tr("Looking for dev servers."), noneDetail, std::nullopt};
}

// The wording starts at one full minute, apart from the tracker's limit. A server can thus read
// "Idle for at least" in its row before the headline counts it as idle.
DeveloperStatus status(const DevServer& server, long long idleMinutes)
{
    if (server.isWorking())
        return {tr("Working"), Tone::ok};
    if (idleMinutes < 1)
        return {tr("Idle"), Tone::mute};
    return {trf("Idle for at least %@", Format::timeLeft(idleMinutes)), Tone::mute};
}

std::string portText(const std::vector<int>& ports)
{
    std::string text;
    for (std::size_t i = 0; i < ports.size() && i < portsShown; ++i) {
        if (i > 0)
            text += " \u00B7 ";
        text += std::to_string(ports[i]);
    }
    return text;
}

Dialog confirmation(const std::vector<DevServer>& servers)
{
    Dialog dialog;
    // The first server is read only when there is exactly one, so an empty list can't reach
    // `front`. One server is named by its project, several by their number.
    const bool one = servers.size() == 1;
    dialog.title = one ? trf("Stop the dev server in %@?", servers.front().project)
                       : trf("Stop %lld dev servers?", servers.size());
    dialog.text = tr("It stops the way pressing Control-C in its terminal would. Your code and the terminal stay "
                     "open, and you can start it again.");
    dialog.button = one ? tr("Stop Server") : tr("Stop Servers");
    dialog.style = Dialog::Style::informational;
    dialog.destructive = false;
    dialog.hasCancel = true;
    return dialog;
}

// Takes whether all were stopped, not how many, so a partial and a complete failure read the same.
std::string toast(bool everyServerStopped)
{
    return everyServerStopped ? tr("Stopped") : tr("Some didn't stop. Stop them from their terminal.");
}

namespace {

// The engine's state word with its first letter raised; "running" is ours to translate.
std::string stateWord(const std::string& state)
{
    if (state == "running")
        return tr("Running");
    std::string word = state;
    // Only a plain lower-case letter is changed, so "exited" becomes "Exited". An empty state, or
    // one that starts with another character, passes through as it is.
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

DeveloperFactRow containerRow(const DockerContainer& container)
{
    std::string detail = container.image;
    if (!container.ports.empty()) {
        std::string ports;
        for (std::size_t i = 0; i < container.ports.size(); ++i)
            ports += (i ? ", " : "") + std::to_string(container.ports[i]);
        detail = trf("%@ \u00B7 port %@", container.image, ports);
    }
    return {container.name, detail, {stateWord(container.state), container.state == "running" ? Tone::ok : Tone::mute}};
}

} // namespace

// No status means the read hasn't finished. The three kinds without a container list share the
// `notRunning` message, whose row has a symbol and wraps, as the longer sentences need.
DeveloperFactList docker(const std::optional<Docker::Status>& status)
{
    using Message = DeveloperFactList::Message;
    if (!status)
        return {Message::looking, tr("Looking for Docker\u2026"), {}, std::nullopt};
    switch (status->kind) {
    case Docker::Status::Kind::running:
        break;
    case Docker::Status::Kind::notRunning:
        return {Message::notRunning, tr("Docker isn't running."), {}, std::nullopt};
    case Docker::Status::Kind::noAccess:
        return {Message::notRunning,
                tr("Docker seems to be running, but your account may not ask it. Join the docker group and log in "
                   "again, or use rootless Docker."),
                {}, std::nullopt};
    case Docker::Status::Kind::unreadable:
        return {Message::notRunning, tr("Docker answered, but Quorvel couldn't read the answer."), {}, std::nullopt};
    }
    if (status->containers.empty())
        return {Message::plain, tr("Docker is running with no containers."), {}, std::nullopt};
    // The rows stop at `containerRows`, while the subtitle counts all containers, so the two can
    // differ.
    DeveloperFactList list;
    for (std::size_t i = 0; i < status->containers.size() && i < containerRows; ++i)
        list.rows.push_back(containerRow(status->containers[i]));
    return list;
}

DeveloperFactList homebrew(const std::optional<HomebrewInfo>& info, bool loaded)
{
    using Message = DeveloperFactList::Message;
    // A missing value has two meanings, and `loaded` separates them: before the read it is "not
    // known yet", after it "not installed".
    if (!info)
        return {Message::plain, loaded ? tr("Homebrew isn't installed.") : tr("Looking for Homebrew\u2026"), {},
                std::nullopt};
    DeveloperFactList list;
    // Casks are apps of the other system; Homebrew on Linux has none, and then the caption leaves them out.
    list.caption = info->casks > 0 ? trf("%lld formulae and %lld casks installed", info->formulae, info->casks)
                                   : trf("%lld formulae installed", info->formulae);
    // The caption is already set here, so the installed counts still show in the header above the
    // message.
    if (info->services.empty()) {
        list.kind = Message::plain;
        list.message = tr("No Homebrew services start with your Mac.");
        return list;
    }
    // Starting at login and running now are separate facts: a service can run without starting at
    // login, and the other way round. The detail tells the first, the status word the second.
    for (const HomebrewInfo::Service& service : info->services)
        list.rows.push_back({service.name,
                             service.startsAtLogin ? tr("Service \u00B7 starts at login")
                                                   : tr("Service \u00B7 doesn't start at login"),
                             service.isRunning ? DeveloperStatus{tr("Running"), Tone::ok}
                                               : DeveloperStatus{tr("Not running"), Tone::mute}});
    return list;
}

} // namespace developerScreen
} // namespace quorvel
