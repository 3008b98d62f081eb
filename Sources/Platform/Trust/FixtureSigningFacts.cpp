/*
 * Serves signing facts from a table loaded once from JSON and looks at the disk only for paths the
 * table lacks.
 */
#include "Platform/Trust/FixtureSigningFacts.hpp"

#include "Platform/SysFiles/SysFile.hpp"

#include <sys/stat.h>

namespace quorvel {

FixtureSigningFacts::FixtureSigningFacts(std::map<std::string, SigningFacts> byPath)
    : byPath(std::move(byPath))
{
}

std::optional<FixtureSigningFacts> FixtureSigningFacts::load(const std::string& jsonPath)
{
    std::optional<std::string> text = sysfile::readAll(jsonPath);
    if (!text)
        return std::nullopt;
    auto root = json::parse(*text, json::Kind::object);
    if (!root)
        return std::nullopt;
    std::map<std::string, SigningFacts> byPath;
    for (const auto& [path, value] : root->items()) {
        auto facts = SigningFacts::fromJson(value);
        // One entry that does not decode rejects the whole file, rather than letting its path pass
        // as unlisted.
        if (!facts)
            return std::nullopt;
        byPath.emplace(path, std::move(*facts));
    }
    return FixtureSigningFacts(std::move(byPath));
}

std::optional<SigningFacts> FixtureSigningFacts::facts(const std::string& path) const
{
    // The table comes first, so a listed path needs no file on disk. For others, stat follows
    // links, so a dangling link counts as nothing there.
    auto found = byPath.find(path);
    if (found != byPath.end())
        return found->second;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return SigningFacts{};
}

} // namespace quorvel
