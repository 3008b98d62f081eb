#pragma once
// Opens the app's history database, saying why when it cannot (a full disk, a folder it may not write):
// once for each kind of failure, since a store that could not open at launch is tried again every minute.

#include "QuorvelCore/History/HistoryStore.hpp"

#include <memory>
#include <string>

namespace quorvel {

class HistoryOpener {
public:
    // `log` gets the failure lines (standard error when empty).
    explicit HistoryOpener(std::string path, HistoryLog log = {});

    // The store, or null after saying why (the first time for each kind of failure). Any thread, one call at
    // a time.
    std::shared_ptr<HistoryStore> operator()() const;

private:
    struct State;
    std::shared_ptr<State> state_; // shared by copies, so each failure is said once in all of them
};

} // namespace quorvel
