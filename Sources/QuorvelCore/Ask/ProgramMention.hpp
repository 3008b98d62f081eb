#pragma once
// Linux names many programs with everyday words (more, less, top, sleep, make, find, screen…), and the
// guide describes them. "Do I need more RAM?" is not about the pager, so such a word stands for the program
// only when the question is plainly about a program: the word is the whole question, it is quoted, it has
// "process", "command", "program" or "app" beside it, or the program runs and the question asks what it is.

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::ProgramMention {

// A program name that is also an everyday English word, in any case.
bool isEverydayWord(std::string_view word);

// Whether the word at `index` of the question's `words` (as the subject search splits them) names the
// program. `running`: a process of that name runs now, so "what is top?" asks about it. The question comes
// lower-cased (AskText::lowered) by the caller, once for all its words, so a long question is not lowered
// again for each of them.
bool isAboutProgram(std::string_view loweredQuestion, const std::vector<std::string>& words, size_t index,
                    bool running);

} // namespace quorvel::ProgramMention
