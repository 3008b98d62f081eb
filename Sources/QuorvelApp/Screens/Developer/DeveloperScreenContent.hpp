#pragma once
// What the Developer screen says, free of Qt: idle tracking of the servers it has seen, the subtitle, the
// header's sentences and stop button, each server's status word, the stop confirmation and its toast, and
// the rows of the Docker and Homebrew sections.

#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelApp/Model/AppServices.hpp"
#include "QuorvelCore/Dev/DevServer.hpp"
#include "QuorvelCore/Dev/Docker.hpp"
#include "QuorvelCore/Dev/HomebrewInfo.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel {

// When each server shown last did work, and when the screen first saw it. Lives as long as the shown screen:
// leaving the screen forgets every time.
class IdleTracker {
public:
    // Whole minutes of quiet from which a server counts as idle.
    static constexpr long long idleFrom = 5;

    // Notes the servers of a new snapshot at wall-clock `now` (seconds).
    void track(const std::vector<DevServer>& servers, double now);
    // 0 for a working server or one not seen yet; else whole minutes since it last worked or was first seen.
    long long idleMinutes(const DevServer& server, double now) const;
    // The quiet servers idle for at least five whole minutes, in their order.
    std::vector<DevServer> idle(const std::vector<DevServer>& servers, double now) const;

private:
    std::optional<double> idleSince(std::int32_t pid) const;

    std::unordered_map<std::int32_t, double> lastBusy_;
    std::unordered_map<std::int32_t, double> firstSeen_;
};

struct DeveloperHeader {
    std::string headline;
    std::string detail;
    // The title of the button that stops the idle servers, when there are any.
    std::optional<std::string> stopButton;
    friend bool operator==(const DeveloperHeader&, const DeveloperHeader&) = default;
};

struct DeveloperStatus {
    std::string text;
    Tone tone = Tone::mute;
    friend bool operator==(const DeveloperStatus&, const DeveloperStatus&) = default;
};

// One row of the Docker or Homebrew list.
struct DeveloperFactRow {
    std::string title;
    std::string detail;
    DeveloperStatus status;
    friend bool operator==(const DeveloperFactRow&, const DeveloperFactRow&) = default;
};

// A section's list: one message row, or item rows.
struct DeveloperFactList {
    enum class Message { none, looking, notRunning, plain };
    Message kind = Message::none;
    std::string message;
    std::vector<DeveloperFactRow> rows;
    // The header's caption (Homebrew's counts).
    std::optional<std::string> caption;
    friend bool operator==(const DeveloperFactList&, const DeveloperFactList&) = default;
};

namespace developerScreen {

// Containers shown in the Docker section at most.
constexpr std::size_t containerRows = 6;
// Ports shown in a server's Port cell at most.
constexpr std::size_t portsShown = 3;

// "3 dev servers · 1 container"; the containers only once a running engine answered.
std::string subtitle(std::size_t servers, const std::optional<Docker::Status>& docker);
// `portsEmpty` and `hasData` tell "still looking" from "none running" when there are no servers.
DeveloperHeader header(std::size_t servers, const std::vector<DevServer>& idle, bool portsEmpty, bool hasData);
DeveloperStatus status(const DevServer& server, long long idleMinutes);
// The first three ports, " · " between them.
std::string portText(const std::vector<int>& ports);
// The question asked before stopping `servers` (one or more).
Dialog confirmation(const std::vector<DevServer>& servers);
std::string toast(bool everyServerStopped);

DeveloperFactList docker(const std::optional<Docker::Status>& status);
DeveloperFactList homebrew(const std::optional<HomebrewInfo>& info, bool loaded);

} // namespace developerScreen
} // namespace quorvel
