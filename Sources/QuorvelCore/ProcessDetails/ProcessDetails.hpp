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
    // A live check of the running code against its package's checksums; none when it cannot be made or no
    // package owns the code.
    std::optional<bool> signatureValid;
    TrustInfo trust;

    // The sandbox an app runs in: a Flatpak (its root holds /.flatpak-info) or a Snap (its code is under
    // /snap). A sandboxed app's trust names the sandbox and its app, not whatever the host's packages say of
    // a path inside it.
    enum class Sandbox { none, flatpak, snap };
    Sandbox sandbox = Sandbox::none;
    // The Flatpak app id or the snap's name.
    std::optional<std::string> sandboxApp;

    friend bool operator==(const ProcessDetails&, const ProcessDetails&) = default;

    // Where the facts come from; the defaults read this machine.
    struct Sources {
        std::string procRoot = "/proc";
        uid_t appUID = 0;
        // Validity of the running code of a pid at an executable path: on this machine, whether it still matches
        // the checksum its package recorded.
        std::function<std::optional<bool>(std::int32_t, const std::string&)> signatureValidity;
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
    // The sandbox of the process `pid` whose executable is at `path`, and its app.
    static std::pair<Sandbox, std::optional<std::string>> sandboxOf(std::int32_t pid, const std::optional<std::string>& path,
                                                                    const std::string& procRoot = "/proc");
    // The trust shown for a sandboxed app: its sandbox vouches for it by the app's name.
    static TrustInfo sandboxTrust(Sandbox sandbox, const std::string& app);
    // The process's arguments; none when they cannot be read or there are none.
    static std::optional<std::vector<std::string>> arguments(std::int32_t pid,
                                                             const std::string& procRoot = "/proc");
};

} // namespace quorvel
