#pragma once
// The texts a C++ source holds, read the way the compiler reads them: comments skipped, adjacent literals
// joined, escapes decoded. Lets a test compare the catalogue's keys with the texts the build really passes to
// tr()/trf().

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::testing {

struct SourceText {
    std::string text; // decoded, adjacent literals joined
    bool catalogued;  // passed straight to tr() or trf()
    std::string file; // for messages
};

// Every string literal of one source, in order.
std::vector<SourceText> sourceTexts(std::string_view source, const std::string& file);

// Every string literal of the .cpp/.hpp/.h files under `folders` (relative to `root`), skipping `skipped`.
std::vector<SourceText> sourceTextsUnder(const std::filesystem::path& root,
                                         const std::vector<std::string>& folders,
                                         const std::filesystem::path& skipped);

} // namespace quorvel::testing
