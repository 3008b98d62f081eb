/*
 * Keeps the latest details read, together with the key of the process they belong to. load() notes
 * the wanted key and starts the read, the finished read stores its result and calls onChange, and
 * detailsOf() and trust() hand details out for a matching key alone.
 */
#include "QuorvelApp/Screens/ProcessPanel/ProcessDetailsLoader.hpp"

#include <string>

namespace quorvel {

ProcessDetailsLoader::ProcessDetailsLoader(Reader reader, Background background, MainExecutor& main)
    : reader_(std::move(reader)), load_(std::move(background), &main)
{
}

ProcessDetailsLoader::~ProcessDetailsLoader() = default;

void ProcessDetailsLoader::load(const ProcessSample& process)
{
    const ProcessKey key = process.id();
    // The key stays set after the read ends, so repeated calls for one process cost nothing.
    if (loadingKey_ == key)
        return;
    loadingKey_ = key;
    // The job gets copies of the reader and the process, so it touches no member from another
    // thread.
    Reader reader = reader_;
    load_.restart(
        std::to_string(key.pid) + ":" + std::to_string(key.start), [reader, process] { return reader(process); },
        [this, key](ProcessDetails read) {
            details_ = std::move(read);
            detailsFor_ = key;
            onChange();
        });
}

void ProcessDetailsLoader::cancel()
{
    load_.cancel();
    loadingKey_.reset();
}

const ProcessDetails* ProcessDetailsLoader::detailsOf(const ProcessKey& key) const
{
    return details_ && detailsFor_ == key ? &*details_ : nullptr;
}

std::optional<TrustInfo> ProcessDetailsLoader::trust(const ProcessSample& process, const CachedTrust& cached) const
{
    if (const ProcessDetails* read = detailsOf(process.id()))
        return read->trust;
    if (!process.path)
        return std::nullopt;
    return cached ? cached(*process.path) : std::nullopt;
}

} // namespace quorvel
