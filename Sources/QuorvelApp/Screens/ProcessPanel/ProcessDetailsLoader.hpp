#pragma once
// Reads the slow details of the panel's subject off the main thread, once per process key, through a
// KeyedLoad: a late read of an earlier selection, or one that finishes after the panel closed, changes
// nothing. The panel holds at most one set of details.

#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/ProcessDetails/ProcessDetails.hpp"
#include "QuorvelCore/Signing/TrustInfo.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class ProcessDetailsLoader {
public:
    using Reader = std::function<ProcessDetails(const ProcessSample&)>;
    // Runs a job on some thread other than the main one.
    using Background = std::function<void(std::function<void()>)>;
    // The remembered trust of a path, without reading anything slow.
    using CachedTrust = std::function<std::optional<TrustInfo>(const std::string& path)>;

    ProcessDetailsLoader(Reader reader, Background background, MainExecutor& main);
    ~ProcessDetailsLoader();
    ProcessDetailsLoader(const ProcessDetailsLoader&) = delete;
    ProcessDetailsLoader& operator=(const ProcessDetailsLoader&) = delete;

    // Starts reading `process` unless a read for its key is running or done; a read for another key is
    // cancelled. The details read before stay until the new ones arrive.
    void load(const ProcessSample& process);
    // Drops the running read (the panel shows the stopped state or closes); kept details stay.
    void cancel();

    const std::optional<ProcessDetails>& details() const { return details_; }
    const std::optional<ProcessKey>& detailsFor() const { return detailsFor_; }
    // The details when they were read for exactly `key`.
    const ProcessDetails* detailsOf(const ProcessKey& key) const;
    // The key of the running or finished read; none after cancel().
    const std::optional<ProcessKey>& loadingKey() const { return loadingKey_; }
    // Loads started so far (a load overtaken before its job ran reads nothing).
    int reads() const { return load_.starts(); }

    // Trust to show for `process`: the details' when they belong to it, else none for a process without a
    // path, else what the cache remembers for its path.
    std::optional<TrustInfo> trust(const ProcessSample& process, const CachedTrust& cached) const;

    // Called on the main thread after new details were stored.
    std::function<void()> onChange = [] {};

private:
    Reader reader_;
    KeyedLoad<ProcessDetails> load_;
    std::optional<ProcessKey> loadingKey_;
    std::optional<ProcessDetails> details_;
    std::optional<ProcessKey> detailsFor_;
};

} // namespace quorvel
