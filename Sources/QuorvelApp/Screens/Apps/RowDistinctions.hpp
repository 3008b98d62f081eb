#pragma once
// What tells apart rows of the apps table that share a name: three "Python" children (a busy loop, a big
// allocation, a web server) or two "Shell" rows. For an interpreter it is the script or module it runs
// ("http.server", "-c", "serve.py"); else, for another user's process, that user; else its working folder.
// Only rows whose name is not unique get one; the facts behind it are read once per process.

#include "QuorvelApp/Model/AppServices.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableRows.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::AppsTable {

// The script or module an interpreter runs, as a person names it: the module after -m, "-c" or "-e" for code
// given on the command line, else the file name of the first argument that is not an option. None for a
// program that is no interpreter and for an interpreter at its prompt.
std::optional<std::string> interpreterSubject(const ProcessSample& process, const std::vector<std::string>& arguments);

// The text that tells `process` apart: its script or module; else the user when it is not `ownUid`'s; else
// its working folder with the home folder written "~"; empty when none of them is known.
std::string distinction(const ProcessSample& process, const ProcessFacts& facts, std::uint32_t ownUid,
                        const std::string& userName, const std::string& home);

// For each of `rows`, what tells it apart: for a group row whose name another group row shares, that of its
// representative process (the app's main process, else its first); for a child row whose name a listed
// sibling shares, its own; empty for every other row.
std::vector<std::string> distinctions(const std::vector<Row>& rows,
                                      const std::function<std::string(const ProcessSample&)>& distinguish);

// The distinction of each process, its facts read once and kept while the process is asked about.
class Distinguisher {
public:
    using Reader = std::function<ProcessFacts(const ProcessSample&)>;
    using UserName = std::function<std::string(std::uint32_t)>;

    Distinguisher(Reader reader, std::uint32_t ownUid, UserName userName, std::string home);
    std::string operator()(const ProcessSample& process);

private:
    // Processes remembered at most; past it the memory starts again.
    static constexpr std::size_t capacity = 4096;

    Reader reader_;
    std::uint32_t ownUid_;
    UserName userName_;
    std::string home_;
    std::map<ProcessKey, std::string> known_;
};

} // namespace quorvel::AppsTable
