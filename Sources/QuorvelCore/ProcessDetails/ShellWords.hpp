#pragma once
// A shell command string ("sh -c STRING", "su -c STRING", a command ssh runs on the far side) read the way the
// shell reads it: words split at blanks, quotes and backslashes taken off, commands split at ";", "&", "|",
// "&&", "||", newlines and parentheses, so each command's words can be masked as the program that runs them
// will see them. Nothing is expanded: "$VAR" stays as written.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::ShellWords {

struct Word {
    std::string text;  // the word as the program receives it
    std::size_t begin; // where it is written in the string, quotes included
    std::size_t end;
};

struct Command {
    std::vector<Word> words;
    // Words that are not arguments: the target of a redirection ("> out.log", "<<< TEXT"), a comment.
    std::vector<Word> others;
    // Whether its output is the next command's input ("echo PW | docker login --password-stdin").
    bool pipesIntoNext = false;
};

// The most words read from one string; the rest of a longer string is not read.
constexpr std::size_t maxWords = 4096;

struct Split {
    std::vector<Command> commands;
    // Where reading stopped: the end of the string, or where the word bound was reached.
    std::size_t readTo = 0;
};

// The commands of `line` in order, one pass over it.
Split split(std::string_view line);

} // namespace quorvel::ShellWords
