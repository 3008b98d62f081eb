#pragma once
// The app's verdict in plain words, as one small record. The app writes it to "now.json" in the support
// folder whenever its words change, so the companion tool answers with what the running app has concluded
// over time; every answering component also takes its verdict in this form, read from the file or built on
// the spot from an update. Readers trust the file only while the pid in it still runs the app.

#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Verdict/HealthState.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"
#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct SharedVerdict {
    // The app that built the record.
    std::int32_t pid = 0;
    // Wall-clock seconds since 1970 of the snapshot the verdict belongs to.
    double at = 0;
    HealthState state = HealthState::allGood;
    // The state's word in the writer's language.
    std::string word;
    std::string headline;
    std::string detail;
    // The primary finding's safety note and group name, when it has them.
    std::optional<std::string> safetyNote;
    std::optional<std::string> subject;
    // The short text of each further finding, in the verdict's order.
    std::vector<std::string> others;
    // The title of each normal-busy item of the snapshot, in order.
    std::vector<std::string> normalBusy;

    friend bool operator==(const SharedVerdict&, const SharedVerdict&) = default;

    // The record of `verdict` for this process, stamped with the snapshot's time.
    static SharedVerdict from(const Verdict& verdict, const Snapshot& snapshot);

    // Whether `other` says the same thing: equal in everything but `pid` and `at`. Absent never does.
    bool says(const std::optional<SharedVerdict>& other) const;

    // "now.json" in the support folder.
    static std::filesystem::path defaultURL();

    // Replaces the file atomically (0600), creating its folder (0700) when missing. Failures are dropped.
    void write(const std::filesystem::path& url) const;

    // The record in the file while `isRunning` says its pid still runs the app, of any age; absent for a
    // missing, unreadable or malformed file and for a pid that fails the check.
    static std::optional<SharedVerdict> read(const std::filesystem::path& url,
                                             const std::function<bool(std::int32_t)>& isRunning);

    // Whether process `pid` runs the app's executable (".../Contents/MacOS/Quorvel" in any copy of the
    // bundle). `procRoot` is the proc filesystem to look in.
    static bool isQuorvel(std::int32_t pid, const std::filesystem::path& procRoot = "/proc");

    // Deletes the file; a missing file or any failure is ignored.
    static void remove(const std::filesystem::path& url);

    // The JSON object with the field names as keys; the optional keys are left out when absent.
    json::Value toJson() const;
    // Absent when a required key is missing or has the wrong type.
    static std::optional<SharedVerdict> fromJson(const json::Value& value);
};

} // namespace quorvel
