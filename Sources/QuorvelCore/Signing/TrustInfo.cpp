/*
 * Turns the signature facts of an executable into a sentence, a yes-or-no warning and JSON, and
 * judges from the text of a path whether a program sits in an unusual place. The verdict on the
 * place is stored beside the kind, so the sentence and the warning combine the two without looking
 * at the path again. Reading JSON mirrors writing it: an optional text that was left out comes
 * back as absent.
 */
#include "QuorvelCore/Signing/TrustInfo.hpp"

#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <array>
#include <vector>

namespace quorvel {

const TrustInfo TrustInfo::unknown{};

namespace {

// Hidden folders that developer tools create for themselves; programs living there are expected.
constexpr std::array<std::string_view, 28> toolFolders{
    ".local",  ".cargo",  ".rustup",   ".nvm",       ".pyenv",  ".rbenv",  ".bun",
    ".deno",   ".volta",  ".asdf",     ".swiftpm",   ".vscode", ".cursor", ".claude",
    ".npm",    ".docker", ".orbstack", ".gem",       ".build",  ".git",    ".venv",
    ".gradle", ".dotnet", ".sdkman",   ".pub-cache", ".mint",   ".fnm",    ".codex"};

} // namespace

bool TrustInfo::isSigned() const
{
    // An ad hoc signature does not count, since it names no developer. Unknown gives false too, so
    // false alone does not mean the file is unsigned.
    return kind == Kind::apple || kind == Kind::appStore || kind == Kind::notarized ||
           kind == Kind::developerID;
}

bool TrustInfo::needsALook() const
{
    // The place matters just for code with no developer behind it: a notarized program in
    // Downloads gives false, an ad hoc one there gives true.
    return (kind == Kind::adHoc || kind == Kind::unsigned_) && oddLocation;
}

std::string TrustInfo::line() const
{
    switch (kind) {
    case Kind::apple:
        return tr("Made by Apple · Signed");
    case Kind::appStore:
        return signer ? trf("Made by %@ · From the App Store", *signer) : tr("From the App Store");
    case Kind::notarized:
        return signer ? trf("Made by %@ · Checked by Apple", *signer)
                      : tr("Identified developer · Checked by Apple");
    case Kind::developerID:
        return signer ? trf("Made by %@ · Signed", *signer) : tr("Identified developer · Signed");
    case Kind::adHoc:
        return oddLocation ? tr("Take a look: not signed by a developer, and running from an unusual place")
                           : tr("Not signed by a known developer");
    case Kind::unsigned_:
        return oddLocation ? tr("Take a look: unsigned and running from an unusual place") : tr("Not signed");
    case Kind::unknown:
        break;
    }
    return tr("Signature not checked yet");
}

bool TrustInfo::isOddLocation(std::string_view path, std::string_view home)
{
    // Temporary folders, including the Linux ones that anyone can write to.
    for (std::string_view folder : {"/tmp/", "/private/tmp/", "/private/var/folders/", "/var/folders/",
                                    "/var/tmp/", "/dev/shm/", "/run/user/"})
        if (path.starts_with(folder))
            return true;
    // With an empty home the prefix below would be "/", and any absolute path would pass as lying
    // inside it.
    if (home.empty())
        return false;
    // The added slash keeps /home/ab/x from passing as a file inside /home/a.
    std::string homePrefix = std::string(home) + "/";
    if (!path.starts_with(homePrefix))
        return false;
    std::string_view rest = path.substr(homePrefix.size());
    if (rest.starts_with("Downloads/"))
        return true;
    std::vector<std::string_view> parts;
    // Empty parts are skipped, so doubled slashes do no harm: ".cache//x/run" gives .cache, x and
    // run. With the file's name dropped, .cache is left and makes the place odd.
    for (size_t start = 0; start <= rest.size();) {
        size_t slash = rest.find('/', start);
        size_t end = slash == std::string_view::npos ? rest.size() : slash;
        if (end > start)
            parts.push_back(rest.substr(start, end - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    if (!parts.empty())
        parts.pop_back(); // the file's own name
    for (std::string_view folder : parts) {
        // Folders are judged from the outside in: "node_modules/.bin/x" is accepted here before
        // .bin is looked at, while ".cache/node_modules/x" is already odd at .cache.
        if (folder == "node_modules")
            return false;
        // A known tool folder does not end the search, so ".local/.hidden/run" is still odd
        // because of its second folder.
        if (folder.size() > 1 && folder.front() == '.') {
            bool isTool = false;
            for (std::string_view tool : toolFolders)
                isTool = isTool || tool == folder;
            if (!isTool)
                return true;
        }
    }
    return false;
}

bool TrustInfo::isOddLocation(std::string_view path)
{
    static const std::string home = Identifiers::homeFolder().value_or("").string();
    return isOddLocation(path, home);
}

json::Value TrustInfo::toJson() const
{
    json::Value object = json::Value::object();
    object["kind"] = std::string(rawValue(kind));
    if (signer)
        object["signer"] = *signer;
    if (teamID)
        object["teamID"] = *teamID;
    if (identifier)
        object["identifier"] = *identifier;
    object["hardenedRuntime"] = hardenedRuntime;
    object["sandboxed"] = sandboxed;
    object["oddLocation"] = oddLocation;
    return object;
}

std::optional<TrustInfo> TrustInfo::fromJson(const json::Value& value)
{
    auto kindText = json::string(value, "kind");
    auto hardened = json::boolean(value, "hardenedRuntime");
    auto sandbox = json::boolean(value, "sandboxed");
    auto odd = json::boolean(value, "oddLocation");
    // A record without a readable kind or one of the three flags is refused whole, so the caller
    // gets no half-filled value.
    if (!kindText || !hardened || !sandbox || !odd)
        return std::nullopt;
    auto kind = fromRaw<Kind>(*kindText);
    if (!kind)
        return std::nullopt;
    TrustInfo info;
    info.kind = *kind;
    for (auto [key, field] : {std::pair{"signer", &info.signer}, std::pair{"teamID", &info.teamID},
                              std::pair{"identifier", &info.identifier}}) {
        // Missing and null both mean absent; a value that is there but does not read as text
        // refuses the record.
        if (!json::has(value, key) || json::isNull(value, key))
            continue;
        *field = json::string(value, key);
        if (!*field)
            return std::nullopt;
    }
    info.hardenedRuntime = *hardened;
    info.sandboxed = *sandbox;
    info.oddLocation = *odd;
    return info;
}

} // namespace quorvel
