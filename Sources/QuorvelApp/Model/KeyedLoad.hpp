#pragma once
// One background load that belongs to one owner (a screen, a panel) and is selected by a key: the text of
// whatever picks what is read (a range, the history tick, a process). Starting a load with a new key
// supersedes the one under way; the result of a superseded load is dropped, and none reaches an owner that
// has gone. Each start gets a new generation; a queued job that finds itself overtaken before it runs reads
// nothing, so a burst of key changes costs one read. The result comes back through the main executor and is
// applied only when its generation is still the current one and the load object still exists.
//
// Without a background runner (fixtures, the screenshot tool) the job and its result run at once, inline.
// Qt-free: screens hold one as a member, so destroying the screen is what makes late results harmless.

#include "Platform/Dispatch/MainExecutor.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace quorvel {

template <class Result> class KeyedLoad {
public:
    // Runs a job on some thread other than the main one.
    using Background = std::function<void(std::function<void()>)>;
    using Job = std::function<Result()>;
    using Apply = std::function<void(Result)>;

    KeyedLoad(Background background, MainExecutor* main)
        : background_(std::move(background)), main_(main), alive_(std::make_shared<KeyedLoad*>(this)),
          generation_(std::make_shared<std::atomic<std::uint64_t>>(0))
    {
    }
    KeyedLoad(const KeyedLoad&) = delete;
    KeyedLoad& operator=(const KeyedLoad&) = delete;

    // Starts `job` unless a load of the same key is under way or done; false then. `apply` runs on the main
    // thread with the result, only if no later start or cancel came first and this object still exists.
    bool start(std::string key, Job job, Apply apply)
    {
        if (key_ == key)
            return false;
        key_ = std::move(key);
        const std::uint64_t generation = ++*generation_;
        ++starts_;
        if (!background_) {
            Result result = job();
            apply(std::move(result));
            return true;
        }
        std::weak_ptr<KeyedLoad*> owner = alive_;
        std::shared_ptr<const std::atomic<std::uint64_t>> current = generation_;
        MainExecutor* main = main_;
        background_([owner, current, generation, main, job = std::move(job), apply = std::move(apply)]() mutable {
            if (current->load() != generation)
                return;
            Result result = job();
            auto deliver = [owner, generation, apply = std::move(apply), result = std::move(result)]() mutable {
                auto alive = owner.lock();
                if (!alive || (*alive)->generation_->load() != generation)
                    return;
                apply(std::move(result));
            };
            if (main)
                main->post(std::move(deliver));
        });
        return true;
    }

    // Starts `job` even when the key is unchanged (a retry, a refresh loop's next round).
    void restart(std::string key, Job job, Apply apply)
    {
        key_.reset();
        start(std::move(key), std::move(job), std::move(apply));
    }

    // Drops the load under way; the next start runs whatever its key.
    void cancel()
    {
        ++*generation_;
        key_.reset();
    }

    // The key of the load under way or done; none before the first start and after cancel().
    const std::optional<std::string>& key() const { return key_; }
    // Loads started so far.
    int starts() const { return starts_; }

private:
    Background background_;
    MainExecutor* main_;
    // Posted results hold this weakly: a destroyed load (and so its owner) is never touched.
    std::shared_ptr<KeyedLoad*> alive_;
    // The current generation, also read by queued jobs.
    std::shared_ptr<std::atomic<std::uint64_t>> generation_;
    std::optional<std::string> key_;
    int starts_ = 0;
};

} // namespace quorvel
