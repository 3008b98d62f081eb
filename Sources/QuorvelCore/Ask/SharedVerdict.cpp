/*
 * Flattens a verdict and its snapshot into one record and passes it between processes as a JSON
 * file. On the writing side from() fills the record and write() stores what toJson() makes of it.
 * On the reading side read() parses the file, has fromJson() check the fields, and then asks the
 * caller's isRunning about the pid. A step that fails there yields no record at all, not a partly
 * filled one.
 */
#include "QuorvelCore/Ask/SharedVerdict.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <array>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace quorvel {

namespace {

// The executable of the app inside any copy of its bundle.
constexpr std::string_view appExecutableSuffix = "/Contents/MacOS/Quorvel";
// now.json is a few hundred bytes; anything far larger is not ours.
constexpr std::size_t fileLimit = 1024 * 1024;

// All or nothing: one element that is not text discards the whole list, and with it the record, as
// fromJson() requires both lists. An empty array is valid and gives an empty list.
std::optional<std::vector<std::string>> stringList(const json::Value& object, std::string_view key)
{
    const json::Value* list = json::member(object, key);
    if (!list || !list->is_array())
        return std::nullopt;
    std::vector<std::string> texts;
    texts.reserve(list->size());
    for (const json::Value& element : *list) {
        auto text = json::asString(element);
        if (!text)
            return std::nullopt;
        texts.push_back(std::move(*text));
    }
    return texts;
}

// An optional text: absent when the key is missing or null, a failure when it holds something else.
bool optionalString(const json::Value& object, std::string_view key, std::optional<std::string>& into)
{
    if (!json::has(object, key) || json::isNull(object, key))
        return true;
    // A value of the wrong type leaves `into` absent, just as a missing key does; only the false
    // result tells the two apart.
    into = json::string(object, key);
    return into.has_value();
}

} // namespace

SharedVerdict SharedVerdict::from(const Verdict& verdict, const Snapshot& snapshot)
{
    SharedVerdict record;
    // Readers test this pid to decide whether the record still counts, so a record meant for the
    // file has to be built in the process that it vouches for.
    record.pid = static_cast<std::int32_t>(getpid());
    record.at = snapshot.at;
    record.state = verdict.state;
    record.word = quorvel::word(verdict.state);
    record.headline = verdict.headline;
    record.detail = verdict.detail;
    // Without a primary finding both fields stay absent, and toJson() then leaves their keys out.
    if (verdict.primary) {
        record.safetyNote = verdict.primary->safetyNote;
        record.subject = verdict.primary->groupName;
    }
    for (const Finding& finding : verdict.others)
        record.others.push_back(finding.shortText);
    for (const NormalBusyItem& item : snapshot.normalBusy)
        record.normalBusy.push_back(item.title);
    return record;
}

bool SharedVerdict::says(const std::optional<SharedVerdict>& other) const
{
    if (!other)
        return false;
    // Levelling the two ignored fields on a copy lets the defaulted comparison do the rest, so a
    // field added later is compared without a change here. Equal words stamped 100 and 160 count
    // as the same.
    SharedVerdict copy = *other;
    copy.pid = pid;
    copy.at = at;
    return copy == *this;
}

std::filesystem::path SharedVerdict::defaultURL()
{
    return Identifiers::supportDirectory() / "now.json";
}

void SharedVerdict::write(const std::filesystem::path& url) const
{
    // Turned into text before the disk is touched, so a record that cannot be dumped leaves the
    // existing file as it was.
    auto text = json::dump(toJson());
    if (!text)
        return;
    if (Identifiers::ensurePrivateDirectory(url.parent_path()))
        AtomicFile::write(url, *text);
}

std::optional<SharedVerdict> SharedVerdict::read(const std::filesystem::path& url,
                                                 const std::function<bool(std::int32_t)>& isRunning)
{
    auto text = AtomicFile::readNoFollow(url, fileLimit);
    if (!text)
        return std::nullopt;
    auto value = json::parse(*text);
    if (!value)
        return std::nullopt;
    auto record = fromJson(*value);
    // The pid is known only after parsing, so this check comes last. An empty `isRunning` counts
    // as "not running"; calling it would throw.
    if (!record || !isRunning || !isRunning(record->pid))
        return std::nullopt;
    return record;
}

bool SharedVerdict::isQuorvel(std::int32_t pid, const std::filesystem::path& procRoot)
{
    // Rejects zero, negative numbers and process 1 before a path is built from them.
    if (pid < 2)
        return false;
    std::filesystem::path link = procRoot / std::to_string(pid) / "exe";
    std::array<char, 4096> buffer{};
    ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return false;
    // readlink writes no terminating zero, so the view takes its length from the result. A target
    // longer than 4095 bytes arrives cut off.
    std::string_view path(buffer.data(), static_cast<std::size_t>(length));
    // Strictly longer, so something must stand before "/Contents":
    // "/opt/Q.app/Contents/MacOS/Quorvel" passes, the bare suffix does not.
    return path.size() > appExecutableSuffix.size() && path.ends_with(appExecutableSuffix);
}

void SharedVerdict::remove(const std::filesystem::path& url)
{
    // Taking an error code selects the overload that reports failures there instead of throwing.
    std::error_code ignored;
    std::filesystem::remove(url, ignored);
}

json::Value SharedVerdict::toJson() const
{
    json::Value object = json::Value::object();
    object["pid"] = pid;
    object["at"] = at;
    // Stored as the enum's number, which healthStateFromRaw() turns back on reading; renumbering
    // the states would change what an existing file means.
    object["state"] = static_cast<int>(state);
    object["word"] = word;
    object["headline"] = headline;
    object["detail"] = detail;
    if (safetyNote)
        object["safetyNote"] = *safetyNote;
    if (subject)
        object["subject"] = *subject;
    object["others"] = others;
    object["normalBusy"] = normalBusy;
    return object;
}

std::optional<SharedVerdict> SharedVerdict::fromJson(const json::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto pid = json::integer<std::int32_t>(value, "pid");
    auto at = json::number(value, "at");
    auto rawState = json::integer<int>(value, "state");
    auto word = json::string(value, "word");
    auto headline = json::string(value, "headline");
    auto detail = json::string(value, "detail");
    auto others = stringList(value, "others");
    auto normalBusy = stringList(value, "normalBusy");
    if (!pid || !at || !rawState || !word || !headline || !detail || !others || !normalBusy)
        return std::nullopt;
    // An integer alone is not enough: a number that maps to no state rejects the record.
    auto state = healthStateFromRaw(*rawState);
    if (!state)
        return std::nullopt;
    SharedVerdict record{.pid = *pid,
                         .at = *at,
                         .state = *state,
                         .word = std::move(*word),
                         .headline = std::move(*headline),
                         .detail = std::move(*detail),
                         .safetyNote = std::nullopt,
                         .subject = std::nullopt,
                         .others = std::move(*others),
                         .normalBusy = std::move(*normalBusy)};
    // These run last because they write straight into the finished record. A null is accepted as
    // absent, but a number under either key rejects everything.
    if (!optionalString(value, "safetyNote", record.safetyNote) ||
        !optionalString(value, "subject", record.subject))
        return std::nullopt;
    return record;
}

} // namespace quorvel
