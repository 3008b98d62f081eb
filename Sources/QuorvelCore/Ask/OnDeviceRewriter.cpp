/*
 * Joins question and facts into one labelled prompt, while the rewording call ignores both and
 * returns nothing.
 */
#include "QuorvelCore/Ask/OnDeviceRewriter.hpp"

namespace quorvel {

std::string OnDeviceRewriter::prompt(const std::string& question, const std::string& facts)
{
    return "Question: " + question + "\n\nFacts: " + facts;
}

std::optional<std::string> OnDeviceRewriter::reword(const std::string&, const std::string&)
{
    return std::nullopt;
}

} // namespace quorvel
