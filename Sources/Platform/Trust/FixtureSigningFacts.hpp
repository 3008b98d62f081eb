#pragma once
// Signing facts from a JSON file mapping paths to facts (tests and demonstrations). A path the file does not
// list is unsigned code when a file exists there, and has no signing information when nothing does.

#include "Platform/Trust/SigningFacts.hpp"

#include <map>

namespace quorvel {

class FixtureSigningFacts final : public SigningFactsSource {
public:
    explicit FixtureSigningFacts(std::map<std::string, SigningFacts> byPath);
    // Absent when the file cannot be read or any entry does not decode.
    static std::optional<FixtureSigningFacts> load(const std::string& jsonPath);

    std::optional<SigningFacts> facts(const std::string& path) const override;

private:
    std::map<std::string, SigningFacts> byPath;
};

} // namespace quorvel
