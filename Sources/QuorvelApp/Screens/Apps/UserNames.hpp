#pragma once
// Account names for the User column: "you" for the app's own user, else the name from the user database (or
// the number when there is no such account), looked up once per user id for the life of the app. Main
// thread only, so the cache needs no lock.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace quorvel {

class UserNames {
public:
    using Lookup = std::function<std::string(std::uint32_t uid)>;

    // The app's one instance, for the real user id and the system's user database.
    static UserNames& shared();

    UserNames(std::uint32_t mine, Lookup lookup);

    std::string name(std::uint32_t uid);
    std::uint32_t mine() const { return mine_; }

private:
    std::uint32_t mine_;
    Lookup lookup_;
    std::unordered_map<std::uint32_t, std::string> cache_;
};

} // namespace quorvel
