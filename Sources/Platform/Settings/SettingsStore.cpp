/*
 * Serves settings from a JSON object in memory that is kept in step with one file. A read or a set
 * takes mutex_, lets reloadIfChanged compare the file's identity with the one last loaded, then
 * works on stored_. A set also records its change in pending_, so it outlasts a failed read or
 * write; writeLocked clears pending_ once the whole object is on disk. Changed keys are collected
 * under the lock and passed to notify after its release, because notify takes the same
 * non-recursive mutex.
 */
#include "Platform/Settings/SettingsStore.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "Platform/Settings/LaunchArguments.hpp"
#include "Platform/Settings/SettingsReading.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelShared/JsonReader.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

std::vector<std::string> differingKeys(const json::Value& before, const json::Value& after)
{
    // The set gives each key once, in sorted order: {a:1, b:2} against {b:3, c:4} yields a, b, c.
    std::set<std::string> keys;
    for (const auto& [key, value] : before.items())
        if (!after.contains(key) || after.at(key) != value)
            keys.insert(key);
    for (const auto& [key, value] : after.items())
        if (!before.contains(key))
            keys.insert(key);
    return {keys.begin(), keys.end()};
}

// Errors after which the file is known to be bad, rather than unreadable for a moment (too many open files,
// no permission while another program fixes it, an I/O hiccup).
bool isDamage(int error)
{
    // These errors lead reloadIfChanged to move the file aside; any other errno leaves it in place
    // and is tried again.
    return error == EFBIG || error == EINVAL || error == EISDIR;
}

std::string describe(int error)
{
    if (error == EFBIG)
        return "bigger than the settings limit";
    if (error == EINVAL)
        return "not a regular file";
    return std::strerror(error);
}

std::string timeStamp()
{
    std::time_t now = std::time(nullptr);
    // UTC keeps the names of kept copies independent of the local time zone. The text takes 16
    // characters and its terminator, well within the buffer.
    std::tm utc {};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// One log line when the settings file about to be replaced is a symbolic link.
void noteReplacedLink(const std::filesystem::path& file)
{
    // The write renames a new file into place, so the link goes and its target is never written through
    // (a planted link must not make us write elsewhere); a user who linked the file on purpose is told why.
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and report the target's type.
    if (lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return;
    std::error_code unreadable;
    std::filesystem::path target = std::filesystem::read_symlink(file, unreadable);
    std::fprintf(stderr,
                 "Quorvel: the settings file %s is a link to %s; replacing the link with a regular file, its "
                 "target is left as it is\n",
                 file.c_str(), unreadable ? "an unreadable target" : target.c_str());
}

} // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file))
{
    AtomicFile::removeLeftovers(file_);
}

SettingsStore& SettingsStore::standard()
{
    static SettingsStore store(defaultFile());
    return store;
}

std::filesystem::path SettingsStore::defaultFile()
{
    return Identifiers::configDirectory() / "settings.json";
}

void SettingsStore::setLaunchArguments(int argc, const char* const* argv)
{
    auto parsed = LaunchArguments::parse(argc, argv);
    // Parsing is done before the lock is taken, so readers wait only for the move.
    std::lock_guard lock(mutex_);
    launch_ = std::move(parsed);
}

void SettingsStore::setLaunchArguments(const std::vector<std::string>& arguments)
{
    auto parsed = LaunchArguments::parse(arguments);
    std::lock_guard lock(mutex_);
    launch_ = std::move(parsed);
}

std::optional<json::Value> SettingsStore::object(std::string_view key) const
{
    std::optional<json::Value> result;
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        // The file is checked even when a launch argument will answer, so observers still hear of
        // outside changes. The result is a copy, since stored_ may be replaced as soon as the lock
        // is released.
        changed = reloadIfChanged();
        if (auto argument = launch_.find(key); argument != launch_.end())
            result = json::Value(argument->second);
        else if (auto found = stored_.find(key); found != stored_.end() && !found->is_null())
            result = *found;
    }
    notify(changed);
    return result;
}

std::optional<std::string> SettingsStore::launchArgument(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    if (auto argument = launch_.find(key); argument != launch_.end())
        return argument->second;
    return std::nullopt;
}

bool SettingsStore::boolValue(std::string_view key) const
{
    auto value = object(key);
    return SettingsReading::boolValue(value ? &*value : nullptr);
}

std::optional<bool> SettingsStore::boolean(std::string_view key) const
{
    auto value = object(key);
    return SettingsReading::boolean(value ? &*value : nullptr);
}

std::optional<double> SettingsStore::number(std::string_view key) const
{
    auto value = object(key);
    return SettingsReading::number(value ? &*value : nullptr);
}

std::optional<std::int64_t> SettingsStore::integer(std::string_view key) const
{
    auto value = object(key);
    return SettingsReading::integer(value ? &*value : nullptr);
}

std::optional<std::string> SettingsStore::string(std::string_view key) const
{
    auto value = object(key);
    return SettingsReading::string(value ? &*value : nullptr);
}

bool SettingsStore::set(std::string_view key, json::Value value)
{
    // Checked before anything is touched, so a refused value leaves memory, pending_ and the file
    // as they were.
    if (!json::isFinite(value))
        return false;
    bool saved = true;
    std::string error;
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        // Reloading first matters because the write below replaces the whole file: without it,
        // keys another program has just added would be lost.
        changed = reloadIfChanged();
        auto found = stored_.find(key);
        bool present = found != stored_.end();
        // Removing an absent key or setting an equal value counts as saved, without a write or a
        // notification for that key.
        if (value.is_null() ? !present : (present && *found == value)) {
            // Nothing to change or write.
        } else {
            // Recorded before the write and copied before the move below. A null stays here as a
            // removal, so a later reload doesn't bring the key back from the file.
            pending_[std::string(key)] = value;
            if (value.is_null())
                stored_.erase(found);
            else
                stored_[std::string(key)] = std::move(value);
            changed.emplace_back(key);
            saved = writeLocked(error);
        }
    }
    if (!saved)
        std::fprintf(stderr, "Quorvel: couldn't save settings to %s (%s)\n", file_.c_str(), error.c_str());
    // Observers are told even when saving failed, because the new value is already in force in
    // memory.
    notify(changed);
    return saved;
}

bool SettingsStore::remove(std::string_view key)
{
    return set(key, nullptr);
}

SettingsStore::ObserverID SettingsStore::addObserver(Observer observer)
{
    std::lock_guard lock(mutex_);
    ObserverID id = nextObserver_++;
    observers_[id] = std::move(observer);
    return id;
}

void SettingsStore::removeObserver(ObserverID id)
{
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

std::optional<SettingsStore::FileIdentity> SettingsStore::identityOnDisk() const
{
    struct stat info {};
    if (stat(file_.c_str(), &info) != 0)
        return std::nullopt;
    // The time is in nanoseconds, so two writes of equal size within one second can still differ:
    // 5 s and 7 ns gives 5000000007.
    return FileIdentity{info.st_dev, info.st_ino, info.st_size,
                        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                            info.st_mtim.tv_nsec};
}

std::vector<std::string> SettingsStore::reloadIfChanged() const
{
    auto identity = identityOnDisk();
    // An absent file compares equal to an earlier absent one, so it isn't loaded again. After a
    // failed read the shortcut is off, because permissions can be repaired without changing any
    // field compared here.
    if (loadedOnce_ && !readFailure_ && identity == loadedIdentity_)
        return {};
    bool firstLoad = !loadedOnce_;
    loadedOnce_ = true;

    json::Value fresh = json::Value::object();
    bool rewrite = false;
    if (identity) {
        int error = 0;
        auto text = AtomicFile::read(file_, fileLimit, &error);
        if (!text && !isDamage(error)) {
            // Unreadable for now: keep what we have and write nothing until a read succeeds, so the file's
            // other settings are never replaced by this run's few.
            if (readFailure_ != error)
                std::fprintf(stderr, "Quorvel: couldn't read the settings file %s (%s); changes wait until it can be read\n",
                             file_.c_str(), describe(error).c_str());
            // While this is set, each call tries the read again and writeLocked refuses to write.
            // Keeping the errno also limits the log to one line per run of the same error.
            readFailure_ = error;
            return {};
        }
        auto parsed = text ? json::parse(*text, json::Kind::object) : std::nullopt;
        if (parsed) {
            fresh = std::move(*parsed);
        } else {
            std::string reason = text ? "not a JSON object" : describe(error);
            // Moved before the rewrite below, which would otherwise replace the only copy of the
            // damaged text.
            std::filesystem::path keptAs = setAsideDamaged();
            // A hand edit (a comment, a key written twice, a stray character after the object) must not cost
            // the user every setting: what a lenient reading of the copy still finds is kept, and written
            // back as a sound file below.
            std::optional<json::Value> recovered = text ? json::parseLeniently(*text) : std::nullopt;
            std::string kept = recovered ? std::to_string(recovered->size()) + " settings recovered from it"
                                         : "using no settings";
            std::fprintf(stderr, "Quorvel: the settings file %s isn't a readable JSON object (%s); %s, %s\n",
                         file_.c_str(), reason.c_str(),
                         keptAs.empty() ? "couldn't keep a copy" : ("kept it as " + keptAs.string()).c_str(),
                         kept.c_str());
            if (recovered && !recovered->empty()) {
                fresh = std::move(*recovered);
                rewrite = true;
            }
            // The file has normally left its place by now, so the identity taken earlier no longer
            // describes what is there.
            identity = identityOnDisk();
        }
    }
    // Must be cleared before the writeLocked call below, which refuses while a failure is
    // recorded.
    readFailure_ = 0;
    loadedIdentity_ = identity;
    // Changes made while the file could not be read go on top of what it holds.
    for (const auto& [key, value] : pending_) {
        if (value.is_null())
            fresh.erase(key);
        else
            fresh[key] = value;
    }
    // Compared after pending_ is applied, so a change already in stored_ isn't reported a second
    // time.
    auto changed = differingKeys(stored_, fresh);
    stored_ = std::move(fresh);
    if (!pending_.empty() || rewrite) {
        std::string error;
        if (!writeLocked(error))
            std::fprintf(stderr, "Quorvel: couldn't save settings to %s (%s)\n", file_.c_str(), error.c_str());
    }
    // The first load reports nothing, as no earlier values were served. If the first read failed,
    // loadedOnce_ is already set, so the later successful read does report its keys.
    return firstLoad ? std::vector<std::string>{} : changed;
}

std::filesystem::path SettingsStore::setAsideDamaged() const
{
    std::string base = file_.string() + ".damaged-" + timeStamp();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path target = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        // link() never replaces an earlier copy; the damaged file then leaves its place.
        if (link(file_.c_str(), target.c_str()) == 0) {
            unlink(file_.c_str());
            return target;
        }
        // A taken name moves on to the suffixes "-1" to "-99". Any other error, such as a file
        // system without hard links, falls back to a rename; an empty path tells the caller that
        // no copy was kept.
        if (errno != EEXIST) {
            if (rename(file_.c_str(), target.c_str()) == 0)
                return target;
            return {};
        }
    }
    return {};
}

bool SettingsStore::writeLocked(std::string& error) const
{
    if (readFailure_ != 0) {
        error = "the file couldn't be read (" + describe(readFailure_) + "); the change waits until it can be";
        return false;
    }
    if (!Identifiers::ensurePrivateDirectory(file_.parent_path())) {
        error = "couldn't create " + file_.parent_path().string();
        return false;
    }
    // The whole of stored_ is written, so one success also covers changes left over from earlier
    // failed writes.
    auto text = json::dump(stored_, 2);
    if (!text) {
        error = "a value isn't storable";
        return false;
    }
    text->push_back('\n');
    noteReplacedLink(file_);
    if (!AtomicFile::write(file_, *text, &error))
        return false;
    // Taking the new identity keeps the next read from treating our own write as another
    // program's. pending_ is emptied only here, after the file is in place.
    loadedIdentity_ = identityOnDisk();
    pending_.clear();
    return true;
}


void SettingsStore::notify(const std::vector<std::string>& keys) const
{
    if (keys.empty())
        return;
    // Observers are copied so they run without the lock and may call the store, or add and remove
    // observers, themselves. One removed during this round can still be called from the copy.
    std::vector<Observer> observers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, observer] : observers_)
            observers.push_back(observer);
    }
    for (const auto& key : keys)
        for (const auto& observer : observers)
            observer(key);
}

} // namespace quorvel
