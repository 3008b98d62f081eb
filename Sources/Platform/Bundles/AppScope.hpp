#pragma once
// The app a process was started as, read from its cgroup: desktops start each app in a systemd unit named
// "app[-<launcher>]-<desktop id>[-<random>].scope" (or "...@<random>.service"; an app that starts units of
// its own, like a terminal its shells, puts them in "app-<desktop id>.slice"), flatpak in
// "app-flatpak-<app id>-<pid>.scope", snap in "snap.<snap>.<app>-<uuid>.scope".

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::AppScope {

// The cgroup path of the process's systemd unit from the text of its cgroup file ("/user.slice/...",
// "/system.slice/nginx.service"); empty when the file names none.
std::string_view unitPath(std::string_view cgroupFile);

// Candidate desktop-file ids named by the unit that holds the process, most likely first (a launcher that
// did not escape the dashes of its id leaves the split ambiguous). Empty when no app unit is named.
std::vector<std::string> candidateIDs(std::string_view cgroupFile);

// The same for the process `pid`, reading "<root>/proc/<pid>/cgroup".
std::vector<std::string> candidateIDs(const std::string& root, int pid);

} // namespace quorvel::AppScope
