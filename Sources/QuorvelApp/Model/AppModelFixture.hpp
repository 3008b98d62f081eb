#pragma once
// An app model whose published state comes from one JSON file instead of a sampler: the snapshot, verdict,
// timeline, today's events, alerts, fix session, counters, flags, this machine and its sleep holds
// ("powerHolds": [{pid, type, reason}]), a fixed wall clock ("now"), a stand-in fan helper ("fans": {mode
// "curve"/"custom"/"automatic", share, helperRunning, fanControl}) that agrees to every hold, and optionally a history
// file for the charts. Screen tests and the screenshot tool draw every screen from such a file. Its services are quiet fakes: nothing samples, notifies or writes
// outside the given support folder, and per-app volume's taps change nothing.
//
// The file is our own test material, read leniently: missing fields keep their defaults. See
// Tests/Fixtures/AppModel/busy.json for every field (developer.json for the top-level "home", sound.json for
// "sound", the sound server as pactl prints it, "bluetooth", the accessories by service class, and
// "defaults", settings stored before the model is made).

#include "QuorvelApp/Model/AppModel.hpp"

#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelShared/Json.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class AppModelFixture {
public:
    // A model over `state` with its settings and support folder in `folder` (which must exist).
    // `workspace`, when given, receives what the model copies, opens and reveals.
    // `history`, when given, is what the screens chart (read with the fixture's inline loads).
    AppModelFixture(const json::Value& state, const std::filesystem::path& folder, Workspace* workspace = nullptr,
                    std::shared_ptr<HistoryStore> history = nullptr);
    ~AppModelFixture();
    // Absent when the file cannot be read or is not a JSON object, or when a history file is named and cannot
    // be opened.
    static std::unique_ptr<AppModelFixture> load(const std::filesystem::path& file,
                                                 const std::filesystem::path& folder,
                                                 const std::optional<std::filesystem::path>& historyFile = {});
    // A history file opened read-only; null (with a line on standard error) when it cannot be opened.
    static std::shared_ptr<HistoryStore> openHistory(const std::filesystem::path& file);

    AppModel& model() { return *model_; }
    ManualMainExecutor& main() { return main_; }
    SettingsStore& settings() { return settings_; }

    // The published state a fixture object describes.
    static AppModel::PublishedState decode(const json::Value& state);
    // Parts of it, for tests that build updates from fixtures.
    static Snapshot snapshot(const json::Value& value);
    static Verdict verdict(const json::Value& value);
    static AppGroup group(const json::Value& value);
    static std::optional<Finding> finding(const json::Value& value);
    static std::optional<MachineInfo> machine(const json::Value& value);
    // The graphics facts and Neural Engine reads a fixture's "graphics" object describes.
    static GraphicsServices graphics(const json::Value& value);

private:
    class QuietTaps;

    ManualMainExecutor main_;
    SettingsStore settings_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<QuietTaps> taps_;
    std::unique_ptr<AppModel> model_;
};

} // namespace quorvel
