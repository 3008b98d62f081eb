/*
 * Keeps the taps that change single apps' volume in step with the settings stored for those apps.
 * A setter stores the value, tells the observer and asks for a pass: the sound state is read in
 * the background, posted to the main executor and handed to apply(), which makes, reuses or stops
 * taps. While settings exist, a repeating tick feeds apply() in the same way, so later changes in
 * streams, apps or output are picked up. Work posted back checks a shared alive flag before it
 * touches the mixer.
 */
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {
namespace {

std::string refusedSentence()
{
    return tr("macOS hasn't allowed Audio Recording for Quorvel, so each app keeps its own volume. You can allow "
              "it in System Settings.");
}

std::string twoDecimals(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

VolumeMixer::VolumeMixer(Environment environment) : env_(std::move(environment))
{
    if (!env_.timeOfDay)
        env_.timeOfDay = localTimeOfDay;
    if (!env_.featureOn)
        env_.featureOn = [] { return true; };
    isOn_ = env_.defaults && env_.defaults->boolValue(switchKey);
    permission_ = env_.permissionNow();
}

// The flag drops before the taps stop, so a pass still queued on the main executor finds it false
// and leaves the mixer alone.
VolumeMixer::~VolumeMixer()
{
    *alive_ = false;
    stopAll();
}

void VolumeMixer::changed()
{
    if (onChange_)
        onChange_();
}

AppVolumeSetting VolumeMixer::setting(const std::string& app) const
{
    auto found = settings_.find(app);
    return found == settings_.end() ? AppVolumeSetting{} : found->second;
}

const AppVolumeTap* VolumeMixer::tap(const std::string& app) const
{
    auto found = taps_.find(app);
    return found == taps_.end() ? nullptr : found->second.get();
}

void VolumeMixer::turnOn()
{
    problem_.reset();
    // Only a refusal blocks the switch. An answer of unknown turns it on too, and apply() settles
    // the question later from what the taps hear.
    if (permission_ != AudioCapturePermission::State::allowed)
        permission_ = env_.askPermission();
    if (permission_ == AudioCapturePermission::State::refused) {
        problem_ = refusedSentence();
        changed();
        return;
    }
    isOn_ = true;
    env_.defaults->set(switchKey, true);
    changed();
}

void VolumeMixer::turnOff()
{
    isOn_ = false;
    env_.defaults->set(switchKey, false);
    // With no settings left, the repeating tick ends itself the next time it runs, and a pass
    // already under way finds the switch off and makes no taps.
    settings_.clear();
    problem_.reset();
    stopAll();
    changed();
}

void VolumeMixer::setLevel(double level, const std::string& app)
{
    AppVolumeSetting current = setting(app);
    AppVolumeSetting next(level, false);
    // Moving a muted app's slider above 0 unmutes it.
    next.muted = current.muted && next.level == 0;
    settings_[app] = next;
    changed();
    requestPass();
    startLoopIfNeeded();
}

void VolumeMixer::toggleMute(const std::string& app)
{
    AppVolumeSetting current = setting(app);
    settings_[app] = AppVolumeSetting(current.level, !current.muted);
    changed();
    requestPass();
    startLoopIfNeeded();
}

void VolumeMixer::requestPass()
{
    // A change while a read is out is taken up by one more pass when it comes back.
    if (passRunning_) {
        // Three slider values arriving during one read set this flag three times but lead to one
        // more read, which applies the last value.
        passAgain_ = true;
        return;
    }
    passRunning_ = true;
    std::weak_ptr<bool> alive = alive_;
    // The read and the executor are copied: the mixer may go while the read is out.
    env_.background([this, alive, read = env_.readSound, main = env_.main] {
        SoundState sound = read();
        main->post([this, alive, sound = std::move(sound)] {
            auto flag = alive.lock();
            if (flag && *flag)
                finishPass(sound);
        });
    });
}

void VolumeMixer::finishPass(const SoundState& sound)
{
    // Cleared first, because requestPass() starts no read while this is set; the repeat below
    // would only mark itself again.
    passRunning_ = false;
    apply(sound, env_.apps());
    if (passAgain_) {
        passAgain_ = false;
        requestPass();
    }
}

void VolumeMixer::startLoopIfNeeded()
{
    if (looping_ || settings_.empty())
        return;
    looping_ = true;
    loopTick(++loopGeneration_);
}

void VolumeMixer::loopTick(std::uint64_t generation)
{
    std::weak_ptr<bool> alive = alive_;
    env_.after(loopSeconds, [this, alive, generation] {
        // The sound server is read off the main thread; the pass runs back on it.
        env_.background([this, alive, generation] {
            if (!alive.lock() || !*alive.lock())
                return;
            SoundState sound = env_.readSound();
            env_.main->post([this, alive, generation, sound = std::move(sound)] {
                auto flag = alive.lock();
                if (!flag || !*flag || generation != loopGeneration_)
                    return;
                if (settings_.empty()) {
                    looping_ = false;
                    return;
                }
                apply(sound, env_.apps());
                // The next delay is armed only after this pass has been applied, so ticks of one
                // loop do not overlap, however slow the read is.
                loopTick(generation);
            });
        });
    });
}

void VolumeMixer::stop(const std::string& app)
{
    if (auto found = taps_.find(app); found != taps_.end()) {
        found->second->stop();
        taps_.erase(found);
    }
    tapStarted_.erase(app);
}

void VolumeMixer::stopAll()
{
    // Names are copied first: stop() erases from the map being walked, and it still reads its
    // argument after that erase.
    std::vector<std::string> apps;
    for (const auto& [app, tap] : taps_)
        apps.push_back(app);
    for (const std::string& app : apps)
        stop(app);
}

void VolumeMixer::applyPreset()
{
    if (presetApplied_)
        return;
    auto found = env_.launchArguments.find("qv.volumeLevel");
    if (found == env_.launchArguments.end())
        return;
    // Set before parsing, so a malformed value is not tried again, and the preset does not return
    // after turnOff() has cleared it.
    presetApplied_ = true;
    std::vector<std::string> pieces;
    std::string piece;
    // The added '=' closes the last piece: "music=0.25" becomes "music" and "0.25". Empty pieces
    // are dropped, and anything but two pieces is ignored.
    for (char c : found->second + "=") {
        if (c != '=') {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (pieces.size() == 2) {
        char* end = nullptr;
        double level = std::strtod(pieces[1].c_str(), &end);
        if (end != pieces[1].c_str() && *end == '\0' && std::isfinite(level))
            settings_[pieces[0]] = AppVolumeSetting(level, false);
    }
    startLoopIfNeeded();
}

void VolumeMixer::apply(const SoundState& sound, const std::vector<AppGroup>& apps)
{
    using Permission = AudioCapturePermission::State;
    // The settings survive this stop, so a later pass can rebuild the taps once an output is back.
    // A refused permission stays refused until turnOn() asks again.
    if (!isOn_ || !env_.featureOn() || permission_ == Permission::refused || !sound.outputUID) {
        stopAll();
        logIfAsked(sound);
        return;
    }
    if (permission_ == Permission::unknown)
        permission_ = env_.permissionNow();
    applyPreset();
    const double now = env_.clock->uptime();
    // A copy, because the loop erases from settings_ while walking. It is taken after
    // applyPreset(), so a preset counts in this same pass.
    const std::map<std::string, AppVolumeSetting> settings = settings_;
    for (const auto& [app, setting] : settings) {
        auto group = std::find_if(apps.begin(), apps.end(), [&](const AppGroup& g) { return g.id == app; });
        if (group == apps.end()) {
            // An app that has gone loses its setting too and starts from the default if it
            // returns; one that merely has no streams keeps it.
            stop(app);
            settings_.erase(app);
            continue;
        }
        std::set<std::int32_t> pids;
        for (const ProcessSample& process : group->processes)
            pids.insert(process.pid);
        std::vector<std::uint32_t> objects;
        for (const AudioProcess& process : sound.processes)
            if (pids.count(process.pid) && process.pid != env_.ownPid)
                objects.push_back(process.object);
        // Sorted so that the comparison with the tap's processes() does not depend on the order in
        // which streams were listed.
        std::sort(objects.begin(), objects.end());
        if (!setting.needsTap() || objects.empty()) {
            stop(app);
            continue;
        }
        const float gain = setting.gain();
        // A tap is kept only while its streams and output both match. If an app tapped on {41}
        // gains a second process with stream 57, {41, 57} differs and a new tap is made; a mere
        // level change just sets the gain.
        if (auto found = taps_.find(app); found != taps_.end() && found->second->processes() == objects &&
                                          found->second->outputUID() == *sound.outputUID) {
            found->second->setGain(gain);
            if (permission_ == Permission::unknown) {
                bool playing = std::any_of(sound.processes.begin(), sound.processes.end(),
                                           [&](const AudioProcess& p) { return pids.count(p.pid) && p.isPlaying; });
                // A tap started at 100 is 3 seconds old at 103, which is too soon, and 6 at 106.
                // If it has heard nothing by then although the app is playing, the unknown
                // permission is taken as refused. A paused app proves nothing, hence the playing
                // test.
                if (now - tapStarted_[app] > silentAfterSeconds && !found->second->hasHeardSound() && playing) {
                    permission_ = Permission::refused;
                    problem_ = refusedSentence();
                    stopAll();
                    changed();
                    return;
                }
            }
            continue;
        }
        // After a failure at 100, passes before 130 skip the app and the first one from 130 on
        // tries again. stop() leaves this time alone, so muting and unmuting does not shorten the
        // wait.
        if (auto failed = failedAt_.find(app); failed != failedAt_.end() && now - failed->second < retryAfterSeconds)
            continue;
        // The old tap ends before its replacement is made, so the two never overlap; if making
        // fails, the app has no tap at all.
        stop(app);
        AppVolumeTap::Failure failure;
        std::unique_ptr<AppVolumeTap> tap =
            env_.taps ? env_.taps->make(objects, *sound.outputUID, sound.outputInputStreams, gain, failure) : nullptr;
        if (!tap) {
            failedAt_[app] = now;
            problem_ = "Quorvel couldn't change " + group->name + "'s volume, so it plays as before.";
            continue;
        }
        taps_[app] = std::move(tap);
        tapStarted_[app] = now;
        failedAt_.erase(app);
        problem_.reset();
    }
    std::vector<std::string> orphaned;
    for (const auto& [app, tap] : taps_)
        if (!settings_.count(app))
            orphaned.push_back(app);
    for (const std::string& app : orphaned)
        stop(app);
    changed();
    logIfAsked(sound);
}

std::string VolumeMixer::logLine(const SoundState& sound) const
{
    std::string settings;
    for (const auto& [app, setting] : settings_) {
        if (!settings.empty())
            settings += ", ";
        settings += "\"" + app + "\": \"" + twoDecimals(setting.level) + (setting.muted ? " muted" : "") + "\"";
    }
    std::string taps;
    for (const auto& [app, tap] : taps_) {
        if (!taps.empty())
            taps += "; ";
        // The gain is worked out from the stored setting, not read back from the tap.
        taps += app + ": " + std::to_string(tap->processes().size()) + " process(es), gain " +
                twoDecimals(setting(app).gain()) + ", heard " + (tap->hasHeardSound() ? "true" : "false");
    }
    return env_.timeOfDay() + "  on " + (isOn_ ? "true" : "false") + ", permission " +
           std::string(AudioCapturePermission::name(permission_)) + ", output " +
           sound.outputUID.value_or("none") + ", settings [" + (settings.empty() ? ":" : settings) + "], taps [" +
           taps + "], problem " + problem_.value_or("none") + "\n";
}

void VolumeMixer::logIfAsked(const SoundState& sound) const
{
    auto found = env_.launchArguments.find("qv.volumeLog");
    if (found == env_.launchArguments.end())
        return;
    // A link planted at the path is never followed.
    int fd = open(found->second.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    sysfile::writeAll(fd, logLine(sound));
    close(fd);
}

} // namespace quorvel
