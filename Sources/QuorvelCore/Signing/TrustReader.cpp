/*
 * Decides how far the signature of an executable vouches for it and remembers the answer per path.
 * The facts come from a source object, by default one shared by the whole process; classify turns
 * them into a verdict, and trust puts the cache in front of both steps. One mutex guards the
 * cache, while file stamps and signing facts are read outside it, so a slow read does not hold up
 * callers asking about other paths.
 */
#include "QuorvelCore/Signing/TrustReader.hpp"

#include "Platform/Trust/PackageSigningFacts.hpp"

#include <algorithm>
#include <array>
#include <sys/stat.h>

namespace quorvel {

namespace {

constexpr std::uint32_t adHocFlag = 0x2;
constexpr std::uint32_t runtimeFlag = 0x10000;

// These texts are compared as whole strings with the ones the source lists as satisfied. Nothing
// here evaluates them, so a source has to use exactly this spelling, spaces included.
constexpr std::string_view appleRequirement = "anchor apple";
constexpr std::string_view appStoreRequirement =
    "anchor apple generic and certificate leaf[field.1.2.840.113635.100.6.1.9] exists";
constexpr std::string_view developerIDRequirement =
    "anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] exists and certificate "
    "leaf[field.1.2.840.113635.100.6.1.13] exists";
constexpr std::string_view notarizedRequirement = "notarized";

const std::shared_ptr<const PackageSigningFacts>& systemSource()
{
    static const std::shared_ptr<const PackageSigningFacts> source = std::make_shared<PackageSigningFacts>("/");
    return source;
}

bool satisfies(const SigningFacts& facts, std::string_view requirement)
{
    return std::find(facts.satisfiedRequirements.begin(), facts.satisfiedRequirements.end(), requirement) !=
           facts.satisfiedRequirements.end();
}

} // namespace

TrustReader::TrustReader() : TrustReader(systemSource()) {}

TrustReader::TrustReader(std::shared_ptr<const SigningFactsSource> source) : source(std::move(source)) {}

TrustReader& TrustReader::shared()
{
    static TrustReader reader;
    return reader;
}

std::string TrustReader::signerName(std::string_view summary)
{
    // The first ": " ends the certificate's type and the last " (" starts the closing ID, so
    // earlier brackets survive: "Type: Acme (UK) (AB12)" gives "Acme (UK)". A text with neither
    // comes back unchanged.
    size_t colon = summary.find(": ");
    if (colon != std::string_view::npos)
        summary = summary.substr(colon + 2);
    if (!summary.empty() && summary.back() == ')') {
        size_t open = summary.rfind(" (");
        if (open != std::string_view::npos)
            summary = summary.substr(0, open);
    }
    return std::string(summary);
}

TrustInfo TrustReader::classify(std::string_view path, const std::optional<SigningFacts>& facts)
{
    TrustInfo info;
    info.oddLocation = TrustInfo::isOddLocation(path);
    if (!facts)
        return info; // unknown
    // Either one missing is enough for unsigned. Returning here leaves the signer, team and
    // identifier absent.
    if (!facts->identifier || !facts->uniqueHash) {
        info.kind = TrustInfo::Kind::unsigned_;
        return info;
    }
    info.identifier = facts->identifier;
    info.teamID = facts->teamID;
    info.sandboxed = facts->sandboxed;
    info.hardenedRuntime = (facts->flags & runtimeFlag) != 0;
    // Tested before the requirements, so this flag outweighs whatever they say, and the signer
    // stays absent.
    if (facts->flags & adHocFlag) {
        info.kind = TrustInfo::Kind::adHoc;
        return info;
    }
    if (facts->leafSubject)
        info.signer = signerName(*facts->leafSubject);
    // The order decides when several requirements hold: Apple comes first, and its fixed name
    // replaces the one taken from the certificate.
    if (satisfies(*facts, appleRequirement)) {
        info.kind = TrustInfo::Kind::apple;
        info.signer = "Apple";
    } else if (satisfies(*facts, appStoreRequirement)) {
        info.kind = TrustInfo::Kind::appStore;
    } else if (satisfies(*facts, developerIDRequirement)) {
        // Notarization refines a Developer ID and is not enough alone: without the requirement
        // above it is not even looked at.
        info.kind = satisfies(*facts, notarizedRequirement) ? TrustInfo::Kind::notarized
                                                            : TrustInfo::Kind::developerID;
    } else {
        // When none of the requirements holds, the team ID decides: with one the code counts as a
        // developer's, without one as ad hoc.
        info.kind = facts->teamID ? TrustInfo::Kind::developerID : TrustInfo::Kind::adHoc;
    }
    return info;
}

TrustInfo TrustReader::read(const std::string& path, const SigningFactsSource& source)
{
    return classify(path, source.facts(path));
}

TrustInfo TrustReader::read(const std::string& path)
{
    return read(path, *systemSource());
}

std::optional<bool> TrustReader::matchesPackage(const std::string& path, const std::string& contents)
{
    return systemSource()->matchesPackage(path, contents);
}

std::optional<TrustReader::FileStamp> TrustReader::stampOf(const std::string& path)
{
    // stat follows links, so pointing a link at another file changes the stamp as well.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                     static_cast<std::int64_t>(status.st_size),
                     static_cast<std::int64_t>(status.st_mtim.tv_sec),
                     static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

std::optional<TrustInfo> TrustReader::cached(const std::string& path) const
{
    // Two absent stamps compare equal, so an answer remembered while nothing was at the path holds
    // until a file appears there.
    std::optional<FileStamp> stamp = stampOf(path);
    std::lock_guard guard(lock);
    auto found = cache.find(path);
    if (found == cache.end() || found->second.stamp != stamp)
        return std::nullopt;
    return found->second.info;
}

TrustInfo TrustReader::trust(const std::string& path)
{
    // Taken before the facts are read: if the file is replaced in between, the answer is stored
    // with the old stamp and the next call reads again. The other order could tie an old verdict
    // to the new file.
    std::optional<FileStamp> stamp = stampOf(path);
    {
        std::lock_guard guard(lock);
        auto found = cache.find(path);
        if (found != cache.end() && found->second.stamp == stamp)
            return found->second.info;
    }
    // Read without the lock because it may block. Two callers can therefore read the same path at
    // once, and the later one overwrites the entry.
    TrustInfo info = read(path, *source);
    std::lock_guard guard(lock);
    cache[path] = Remembered{info, stamp};
    return info;
}

size_t TrustReader::cachedCount() const
{
    std::lock_guard guard(lock);
    return cache.size();
}

bool TrustReader::isSystemPath(std::string_view path)
{
    // The macOS folders, then the Linux ones: the merged /usr trees (systemd's own programs live in
    // /usr/lib/systemd and /lib/systemd) and the multi-arch library folders.
    static constexpr std::array<std::string_view, 14> prefixes{
        "/System/",    "/usr/libexec/", "/usr/sbin/",  "/usr/bin/",   "/sbin/", "/bin/",   "/Library/Apple/",
        "/usr/share/", "/usr/lib/",     "/usr/lib64/", "/usr/lib32/", "/lib/",  "/lib64/", "/lib32/"};
    // The closing slash in each prefix keeps "/usr/binary/x" from matching "/usr/bin/".
    for (std::string_view prefix : prefixes)
        if (path.substr(0, prefix.size()) == prefix)
            return true;
    return false;
}

} // namespace quorvel
