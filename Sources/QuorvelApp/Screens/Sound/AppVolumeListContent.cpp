/*
 * Works out what the per-app volume block shows, as plain functions of their arguments with no
 * widgets. rows() joins the app groups with the sound state by process id, then sorts them with
 * the mixer's settings and NameOrder. The other functions turn a row, its setting or the mixer's
 * state into a text or a yes/no, with mute taking precedence over playing and level.
 */
#include "QuorvelApp/Screens/Sound/AppVolumeListContent.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unordered_set>

namespace quorvel::appVolumeList {

namespace {

bool holdsAny(const AppGroup& group, const std::unordered_set<std::int32_t>& pids)
{
    return std::any_of(group.processes.begin(), group.processes.end(),
                       [&](const ProcessSample& process) { return pids.count(process.pid) != 0; });
}

// Names compared as a person reads them: case-insensitive in the display locale.
class NameOrder {
public:
    // createInstance() hands over ownership, so the result goes straight into the unique_ptr. On
    // failure the pointer is emptied, and before() falls back to comparing bytes.
    NameOrder()
    {
        UErrorCode status = U_ZERO_ERROR;
        collator_.reset(
            icu::Collator::createInstance(icu::Locale(Format::locale().identifier.c_str()), status));
        if (U_FAILURE(status))
            collator_.reset();
        else
            collator_->setStrength(icu::Collator::SECONDARY);
    }
    bool before(const std::string& a, const std::string& b) const
    {
        if (!collator_)
            return a < b;
        UErrorCode status = U_ZERO_ERROR;
        return collator_->compareUTF8(a, b, status) == UCOL_LESS;
    }

private:
    std::unique_ptr<icu::Collator> collator_;
};

} // namespace

// A group is listed if at least one of its processes has an audio stream, and counts as playing if
// at least one of those plays. With pids 10 and 11 where both have streams and only 11 plays, the
// group gives one row with playing set.
std::vector<Row> rows(const std::vector<AppGroup>& apps, const SoundState& sound,
                      const std::map<std::string, AppVolumeSetting>& settings, pid_t ownPid)
{
    std::unordered_set<std::int32_t> audio, playing;
    for (const AudioProcess& process : sound.processes) {
        audio.insert(process.pid);
        if (process.isPlaying)
            playing.insert(process.pid);
    }
    std::vector<Row> found;
    for (const AppGroup& group : apps) {
        // Every program a person runs can be turned down, an app or an executable of its own; the system's
        // rows never are.
        if (group.isSystemRow())
            continue;
        const bool isOwn = std::any_of(group.processes.begin(), group.processes.end(),
                                       [&](const ProcessSample& process) { return process.pid == ownPid; });
        if (isOwn || !holdsAny(group, audio))
            continue;
        found.push_back({group.id, group.name, group.bundlePath, holdsAny(group, playing)});
    }
    // Made on the first call and kept, so the collator is not built again for every refresh.
    static const NameOrder names;
    // The keys are tried in turn, and a later one decides only when the earlier ones are equal: a
    // silent app with a setting comes after every playing app, but before silent apps without one.
    std::sort(found.begin(), found.end(), [&](const Row& a, const Row& b) {
        if (a.playing != b.playing)
            return a.playing;
        const bool aSet = settings.count(a.id) != 0, bSet = settings.count(b.id) != 0;
        if (aSet != bSet)
            return aSet;
        return names.before(a.name, b.name);
    });
    return found;
}

bool showsSliders(bool isOn, AudioCapturePermission::State permission)
{
    return isOn && permission != AudioCapturePermission::State::refused;
}

std::string caption(bool slidersShown)
{
    return slidersShown ? tr("Each slider is a share of the output volume.") : tr("Apps that use sound");
}

std::string switchDetail(bool isOn)
{
    return isOn ? tr("On. Apps at 100% play as macOS has them; Quorvel only touches the ones you change.")
                : tr("Turn an app down or mute it here. macOS asks you to allow Audio Recording first.");
}

std::string emptyText(bool loaded)
{
    return loaded ? tr("No app is using sound right now.") : tr("Looking\u2026");
}

std::string stateWord(const Row& row, const AppVolumeSetting& setting)
{
    if (setting.muted)
        return tr("Muted");
    return row.playing ? tr("Playing") : tr("Silent");
}

std::string valueText(const AppVolumeSetting& setting)
{
    if (setting.muted)
        return tr("Muted");
    // Rounds to the nearest whole number instead of cutting: a level of 0.456 gives 45.6 and shows
    // as "46%".
    return std::to_string(std::lround(setting.level * 100)) + "%";
}

bool showsWave(const Row& row, const AppVolumeSetting& setting)
{
    return row.playing && !setting.muted;
}

bool showsSettingsButton(const std::optional<std::string>& problem, AudioCapturePermission::State permission)
{
    return problem.has_value() && permission == AudioCapturePermission::State::refused;
}

} // namespace quorvel::appVolumeList
