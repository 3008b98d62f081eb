#pragma once
// Where the sleep holds come from.

#include "Platform/PowerHolds/Inhibitor.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class PowerHolds {
public:
    virtual ~PowerHolds() = default;
    // Every inhibitor lock; absent when the source cannot be asked.
    virtual std::optional<std::vector<Inhibitor>> list() = 0;
};

// logind's Manager.ListInhibitors on the system bus. Each call opens and closes its own connection, so it can
// run on any thread.
class LogindPowerHolds final : public PowerHolds {
public:
    std::optional<std::vector<Inhibitor>> list() override;
};

// Holds read from a JSON file: [{"what": "sleep", "who": "…", "why": "…", "mode": "block", "uid": 1000,
// "pid": 4242}, …]. A missing or malformed file reads as absent.
class FakePowerHolds final : public PowerHolds {
public:
    explicit FakePowerHolds(std::string file) : file_(std::move(file)) {}
    std::optional<std::vector<Inhibitor>> list() override;

    static std::optional<std::vector<Inhibitor>> parse(std::string_view text);

private:
    std::string file_;
};

} // namespace quorvel
