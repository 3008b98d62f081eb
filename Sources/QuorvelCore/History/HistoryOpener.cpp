/*
 * Each call makes a fresh attempt to open the store, and the shared set of codes decides whether a
 * failure is logged.
 */
#include "QuorvelCore/History/HistoryOpener.hpp"

#include <cstdio>
#include <mutex>
#include <set>

namespace quorvel {

struct HistoryOpener::State {
    std::string path;
    HistoryLog log;
    std::mutex lock;
    std::set<int> saidFailures; // primary result codes already logged
};

HistoryOpener::HistoryOpener(std::string path, HistoryLog log) : state_(std::make_shared<State>())
{
    state_->path = std::move(path);
    state_->log = log ? std::move(log)
                      : [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

std::shared_ptr<HistoryStore> HistoryOpener::operator()() const
{
    db::DatabaseError error;
    std::shared_ptr<HistoryStore> store = HistoryStore::open(state_->path, error, state_->log);
    if (store)
        return store;
    std::lock_guard guard(state_->lock);
    // The mask reduces an SQLite extended code to its primary one: 526 & 0xff is 14, so variants
    // of one failure log once. The log runs under the lock, so it must not call the opener.
    if (state_->saidFailures.insert(error.code & 0xff).second)
        state_->log("Quorvel: couldn't open history at " + state_->path + " (" + error.message +
                    "); keeping the minutes in memory and trying again each minute");
    return nullptr;
}

} // namespace quorvel
