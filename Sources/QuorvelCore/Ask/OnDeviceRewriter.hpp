#pragma once
// Rewording by a language model running on this machine. This system has no on-device model, so the
// rewriter is never available and every answer keeps the engine's own text. The instructions and the prompt
// are kept as a model would be given them.

#include "QuorvelCore/Ask/AnswerRewriter.hpp"

#include <string_view>

namespace quorvel {

class OnDeviceRewriter final : public AnswerRewriter {
public:
    static constexpr std::string_view instructions =
        "You reword answers for a Mac app that explains a person's Mac in plain, calm English. You are given "
        "a question and the facts that answer it. Write the answer in two to four short sentences. Use only "
        "the facts given. Keep every number, time, app name and process name exactly as written. Never add a "
        "fact, a cause, a name, a number or advice that is not in the facts. Do not use lists, headings or "
        "bold.";

    // "Question: " + question + two line feeds + "Facts: " + facts.
    static std::string prompt(const std::string& question, const std::string& facts);

    bool isAvailable() const override { return false; }
    // Absent at once: there is no model to ask.
    std::optional<std::string> reword(const std::string& question, const std::string& facts) override;
};

} // namespace quorvel
