/*
 * Turns a sound reading and a process snapshot into the words, tones and meter value the Sound
 * screen shows, with no state of its own. Process ids from the reading go through users(), which
 * matches them to the snapshot's groups and yields named rows. Those rows then choose the header's
 * status and detail and the input card's word. The microphone rows must come from the same reading
 * as the rest, since inputCard() takes them ready-made while header() works them out itself.
 */
#include "QuorvelApp/Screens/Sound/SoundScreenContent.hpp"

#include "QuorvelCore/Devices/SoundReader.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_set>

namespace quorvel::soundScreen {

namespace {

// The "p:" prefix marks ids made from a process name, as opposed to group ids. Because such an id
// holds no pid, two system processes of one name get equal ids, which is what lets users() merge
// them.
User userOf(const AppGroup& group, const ProcessSample& process, const Snapshot& snapshot)
{
    // Apps and programs of their own (a player started from a terminal) are listed by their group; only the
    // system's rows are named by process.
    if (!group.isSystemRow())
        return {group.id, group.name, group.doing, group.bundlePath, false};
    User user{"p:" + process.name, process.name, tr("Part of macOS"), std::nullopt, true};
    // The lookup uses pid and start time together, so a pid the system has reused doesn't pick up
    // another process's entry. When an entry exists, the raw process name moves into the detail
    // and stays visible.
    if (const GuideEntry* entry = snapshot.guide.entryOf(ProcessKey{process.pid, process.startTime})) {
        user.name = entry->displayName;
        user.detail = trf("Part of macOS · %@", process.name);
    }
    return user;
}

bool anyApp(const std::vector<User>& users)
{
    return std::any_of(users.begin(), users.end(), [](const User& user) { return !user.isSystem; });
}

// The order of the tests is the priority: an app on the microphone outranks mute, and mute
// outranks playing. If only parts of macOS listen, no warning is given and the later tests decide.
std::pair<std::string, Tone> status(const Inputs& inputs, const std::vector<User>& micUsers)
{
    if (anyApp(micUsers))
        return {tr("Microphone in use"), Tone::warn};
    if (inputs.sound.isMuted.value_or(false))
        return {tr("Muted"), Tone::mute};
    if (!inputs.sound.playing.empty())
        return {tr("Playing"), Tone::ok};
    return {tr("Quiet"), Tone::ok};
}

std::string detail(const Inputs& inputs, const std::vector<User>& micUsers)
{
    if (inputs.mixerShown && inputs.mixerOn && micUsers.empty())
        return tr("Give each app its own volume. Your settings stay until the app quits.");
    if (!inputs.sound.knowsPrograms)
        return tr(
            "This version of macOS doesn't say which app is making sound. Update to macOS 14.2 or later to "
            "see it here.");
    if (micUsers.empty())
        return tr("No app is using the microphone.");
    if (micUsers.size() == 1)
        return trf("%@ is using the microphone.", micUsers.front().name);
    // The first user is named and the rest counted: three users give the first name "and 2 more".
    return trf("%@ and %lld more are using the microphone.", micUsers.front().name,
               static_cast<long long>(micUsers.size() - 1));
}

} // namespace

std::vector<User> users(const Snapshot& snapshot, const std::vector<std::int32_t>& pids)
{
    // The result follows the snapshot's order, not that of the pids. A pid the snapshot doesn't
    // hold yields no row.
    const std::unordered_set<std::int32_t> wanted(pids.begin(), pids.end());
    std::vector<User> found;
    for (const AppGroup& group : snapshot.apps) {
        for (const ProcessSample& process : group.processes) {
            if (!wanted.count(process.pid))
                continue;
            User user = userOf(group, process, snapshot);
            // An app with several sounding processes, and every system process of one name, is listed once.
            if (std::none_of(found.begin(), found.end(),
                             [&](const User& seen) { return seen.id == user.id; }))
                found.push_back(std::move(user));
        }
    }
    return found;
}

std::string subtitle(const SoundState& sound)
{
    return sound.outputName.value_or(tr("Sound"));
}

PartHeaderContent header(const Snapshot& snapshot, const Inputs& inputs)
{
    const std::vector<User> micUsers = users(snapshot, inputs.sound.listening);
    PartHeaderContent content;
    std::tie(content.status, content.tone) = status(inputs, micUsers);
    // Only the title waits for the first read; status and detail are filled in either way.
    if (!inputs.loaded) {
        content.title = tr("Listening for sound.");
    } else {
        std::vector<std::string> names;
        for (const User& user : users(snapshot, inputs.sound.playing))
            names.push_back(user.name);
        content.title = SoundReader::headline(names, inputs.sound.isMuted.value_or(false));
    }
    content.detail = detail(inputs, micUsers);
    return content;
}

OutputCard outputCard(const SoundState& sound)
{
    OutputCard card;
    card.name = sound.outputName.value_or(tr("No output"));
    if (!sound.volume) {
        card.caption = tr("This device sets its own volume.");
        return card;
    }
    const bool muted = sound.isMuted.value_or(false);
    // Mute draws an empty meter although the device still has a volume. Unmuted, 0.456 gives 45.6,
    // rounded to "Volume 46%".
    card.meter = muted ? 0 : *sound.volume;
    card.caption =
        muted ? tr("Muted") : trf("Volume %lld%%", static_cast<long long>(std::lround(*sound.volume * 100)));
    return card;
}

InputCard inputCard(const SoundState& sound, const std::vector<User>& micUsers)
{
    InputCard card;
    card.name = sound.inputName.value_or(tr("No microphone"));
    if (micUsers.empty()) {
        card.word = tr("Not in use");
        card.tone = Tone::mute;
    } else if (anyApp(micUsers)) {
        card.word = tr("In use");
        card.tone = Tone::warn;
    } else {
        card.word = tr("In use by macOS");
        card.tone = Tone::mute;
    }
    return card;
}

std::string emptyText(const std::string& whenLoaded, bool loaded)
{
    return loaded ? whenLoaded : tr("Looking\u2026");
}

} // namespace quorvel::soundScreen
