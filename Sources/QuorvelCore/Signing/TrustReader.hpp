#pragma once
// Reads code-signing trust and remembers it per path. A remembered answer is used only while the file at the
// path is the same file (device, inode, size, modification time): a program replaced at the same path, say
// a signed tool swapped for an unsigned one, is read again rather than keeping the old verdict.

#include "Platform/Trust/SigningFacts.hpp"
#include "QuorvelCore/Signing/TrustInfo.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvel {

class TrustReader final {
public:
    // A reader over the platform's signing facts (package ownership on this system).
    TrustReader();
    explicit TrustReader(std::shared_ptr<const SigningFactsSource> source);

    // The one reader of the program.
    static TrustReader& shared();

    // Trust of the executable at `path`, read now; never fails. May block on first use while the package
    // index is built, so callers keep it off the main thread.
    static TrustInfo read(const std::string& path);
    static TrustInfo read(const std::string& path, const SigningFactsSource& source);
    // Whether the running code at `contents` ("/proc/<pid>/exe") still has the checksum the package that owns
    // `path` recorded at installation; none when no package owns it or the code cannot be read. Blocks while
    // the file is read.
    static std::optional<bool> matchesPackage(const std::string& path, const std::string& contents);
    // The classification of facts already read; none means no signing information could be had.
    static TrustInfo classify(std::string_view path, const std::optional<SigningFacts>& facts);
    // The signer named by a certificate summary: "Developer ID Application: Acme Ltd (AB12CD34EF)" is "Acme
    // Ltd".
    static std::string signerName(std::string_view summary);

    // The remembered answer, when the path was read and the file there has not changed since.
    std::optional<TrustInfo> cached(const std::string& path) const;
    // The remembered answer, else a fresh read that is then remembered.
    TrustInfo trust(const std::string& path);
    size_t cachedCount() const;

    // The operating system's own folders, tested as plain case-sensitive prefixes.
    static bool isSystemPath(std::string_view path);

private:
    struct FileStamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    struct Remembered {
        TrustInfo info;
        std::optional<FileStamp> stamp; // none: nothing was there
    };

    static std::optional<FileStamp> stampOf(const std::string& path);

    std::shared_ptr<const SigningFactsSource> source;
    mutable std::mutex lock;
    std::unordered_map<std::string, Remembered> cache;
};

} // namespace quorvel
