#pragma once
// The program's settings: one JSON object in a file under $XDG_CONFIG_HOME/Quorvel, replaced atomically on
// every change, with this run's launch arguments ("-qv.key value") layered on top. The app, the companion
// tool and tests each open it by path; a change written by another program is picked up at the next read.
// Thread-safe. Values are read by the rules in SettingsReading.hpp.

#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace quorvel {

class SettingsStore {
public:
    // Told the key that changed: set or removed here, or different after another program's write.
    using Observer = std::function<void(const std::string& key)>;
    using ObserverID = std::uint64_t;

    // A store over `file`; the file and its folder are created at the first write.
    explicit SettingsStore(std::filesystem::path file);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The process-wide store over defaultFile(), made on first use.
    static SettingsStore& standard();
    // $XDG_CONFIG_HOME/Quorvel/settings.json (~/.config/Quorvel/settings.json).
    static std::filesystem::path defaultFile();

    const std::filesystem::path& file() const { return file_; }

    // Replaces the launch-argument layer with the "-qv." settings among a main's arguments.
    void setLaunchArguments(int argc, const char* const* argv);
    void setLaunchArguments(const std::vector<std::string>& arguments);

    // The value under `key`: a launch argument (as text) first, then the file. Null counts as absent.
    std::optional<json::Value> object(std::string_view key) const;
    bool has(std::string_view key) const { return object(key).has_value(); }
    // The text of a launch argument of this run, never a stored value: diagnostics that write files or drive
    // fans read their keys here, so an edited settings file cannot turn them on.
    std::optional<std::string> launchArgument(std::string_view key) const;

    bool boolValue(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;

    // Stores `value` (null removes) and writes the file. The value is kept for this run even when the file
    // cannot be written; false then, with one log line. While the file exists but cannot be read (too many
    // open files, no permission for a moment) nothing is written, so its other settings are never lost: the
    // change is written after the next successful read. A file that is damaged (not a JSON object, over the
    // size limit, not a regular file) is never overwritten: it is kept whole as "<file>.damaged-<time>", the
    // settings a lenient reading of it still finds (past a comment, a repeated key, text after the object)
    // stay in force and are written back as a sound file, and only a file that yields none leaves the store
    // without settings. False also for a value holding NaN or infinity, which is not stored. A launch argument
    // of the same key still reads first.
    bool set(std::string_view key, json::Value value);
    bool remove(std::string_view key);

    ObserverID addObserver(Observer observer);
    void removeObserver(ObserverID id);

private:
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        std::int64_t modified = 0;
        bool operator==(const FileIdentity&) const = default;
    };

    // Re-reads the file when it changed on disk since the last read or write; returns the keys that changed.
    // Called with mutex_ held.
    std::vector<std::string> reloadIfChanged() const;
    std::filesystem::path setAsideDamaged() const;
    std::optional<FileIdentity> identityOnDisk() const;
    bool writeLocked(std::string& error) const;
    void notify(const std::vector<std::string>& keys) const;

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    mutable json::Value stored_ = json::Value::object();
    mutable std::optional<FileIdentity> loadedIdentity_;
    mutable bool loadedOnce_ = false;
    // The errno of the last failed read of an existing file; 0 after a good read. Writes wait while set.
    mutable int readFailure_ = 0;
    // Sets and removals (null) not yet written, applied again over the file's content at the next read.
    mutable std::map<std::string, json::Value> pending_;
    static constexpr std::size_t fileLimit = 16 * 1024 * 1024;
    std::map<std::string, std::string, std::less<>> launch_;
    std::map<ObserverID, Observer> observers_;
    ObserverID nextObserver_ = 1;
};

} // namespace quorvel
