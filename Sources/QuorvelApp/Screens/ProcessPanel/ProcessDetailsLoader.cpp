#include "QuorvelApp/Screens/ProcessPanel/ProcessDetailsLoader.hpp"

#include "Platform/Dispatch/MainExecutor.hpp"

namespace quorvel {

ProcessDetailsLoader::ProcessDetailsLoader(Reader reader, Background background, MainExecutor& main)
    : reader_(std::move(reader)), background_(std::move(background)), main_(main),
      alive_(std::make_shared<ProcessDetailsLoader*>(this)),
      generation_(std::make_shared<std::atomic<std::uint64_t>>(0))
{
}

ProcessDetailsLoader::~ProcessDetailsLoader() = default;

void ProcessDetailsLoader::load(const ProcessSample& process)
{
    const ProcessKey key = process.id();
    if (loadingKey_ == key)
        return;
    loadingKey_ = key;
    const std::uint64_t generation = ++*generation_;
    ++reads_;
    std::weak_ptr<ProcessDetailsLoader*> owner = alive_;
    MainExecutor* main = &main_;
    Reader reader = reader_;
    std::shared_ptr<const std::atomic<std::uint64_t>> current = generation_;
    background_([owner, main, reader, process, key, generation, current] {
        if (current->load() != generation)
            return;
        ProcessDetails read = reader(process);
        main->post([owner, key, generation, read = std::move(read)]() mutable {
            auto alive = owner.lock();
            if (!alive)
                return;
            ProcessDetailsLoader& self = **alive;
            if (self.generation_->load() != generation)
                return;
            self.details_ = std::move(read);
            self.detailsFor_ = key;
            self.onChange();
        });
    });
}

void ProcessDetailsLoader::cancel()
{
    ++*generation_;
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
