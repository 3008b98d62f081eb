#pragma once
// Facts about one process that are too costly for every sampling pass: its command line, how many files and
// sockets it holds open, its user, when it started, whether its running code is validly signed, and the trust
// summary of its executable. read() blocks (on /proc and the trust reader); callers run it off the main
// thread.

#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Signing/TrustInfo.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace quorvel {

struct ProcessDetails {
    // The arguments the process was started with, joined by single spaces. Held in memory only: anything
    // shown, copied, reported or logged uses shownCommandLine.
    std::optional<std::string> commandLine;
    // The same with secret-looking arguments masked.
    std::optional<std::string> shownCommandLine;
    // Open file descriptors that are files or devices, and those that are sockets; both present or both none.
    std::optional<int> openFiles;
    std::optional<int> networkConnections;
    // Account name of the process's user, or the user id in decimal.
    std::string userName;
    bool isCurrentUser = false;
    // Start time, seconds since 1970.
    std::optional<double> started;
    // A live check of the running code's signature; none when it cannot be made or the code is unsigned.
    std::optional<bool> signatureValid;
    TrustInfo trust;

    friend bool operator==(const ProcessDetails&, const ProcessDetails&) = default;

    // Where the facts come from; the defaults read this machine.
    struct Sources {
        std::string procRoot = "/proc";
        uid_t appUID = 0;
        // Validity of the running code of a pid. Linux programs carry no code signature to check at run time,
        // so on this machine it is always none; the trust layer can supply a check here.
        std::function<std::optional<bool>(std::int32_t)> signatureValidity;
        // Trust of an executable path, normally the shared trust reader with its cache.
        std::function<TrustInfo(const std::string&)> trust;
    };
    static Sources machine();

    static ProcessDetails read(const ProcessSample& sample);
    static ProcessDetails read(const ProcessSample& sample, const Sources& sources);

    // Account name from the password database, else the uid in decimal.
    // (Named apart from the field: C++ cannot give a member and a static function one name.)
    static std::string userNameOf(std::uint32_t uid);

    // (files, sockets) among the process's open descriptors; none when the list cannot be read.
    static std::optional<std::pair<int, int>> descriptors(std::int32_t pid,
                                                          const std::string& procRoot = "/proc");
    // The process's arguments; none when they cannot be read or there are none.
    static std::optional<std::vector<std::string>> arguments(std::int32_t pid,
                                                             const std::string& procRoot = "/proc");
};

} // namespace quorvel
