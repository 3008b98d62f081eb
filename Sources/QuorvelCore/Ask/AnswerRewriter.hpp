#pragma once
// Something that rewords an answer in smoother words using only its facts. The Ask screen races it against
// a time limit and shows a rewording only when AnswerValidator accepts it, so a fake rewriter is all its
// tests need.

#include <optional>
#include <string>

namespace quorvel {

class AnswerRewriter {
public:
    virtual ~AnswerRewriter() = default;
    // Whether a model is there to ask at all; the Ask screen's footnote says so, and no rewording is
    // tried without one. Quick; any thread.
    virtual bool isAvailable() const = 0;
    // A rewording, or absent when none can be had. May take seconds; never called on the main thread.
    virtual std::optional<std::string> reword(const std::string& question, const std::string& facts) = 0;
};

} // namespace quorvel
