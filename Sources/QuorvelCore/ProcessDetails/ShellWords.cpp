/*
 * Cuts a command string into commands and words in one forward pass. run looks at the character at
 * at_ and closes the current word, closes the current command, starts a redirection, or hands over
 * to readWordCharacter, which takes quotes and backslashes off. finishWord then files the word as
 * an argument or, after a redirection sign, among the others. The order of the tests in run
 * matters, since "&>" begins with a character that would otherwise end the command.
 */
#include "QuorvelCore/ProcessDetails/ShellWords.hpp"

#include <algorithm>

namespace quorvel::ShellWords {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool endsCommand(char c)
{
    return c == ';' || c == '&' || c == '|' || c == '(' || c == ')' || c == '\n' || c == '`';
}

bool isRedirection(char c)
{
    return c == '<' || c == '>';
}

bool allDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

class Splitter {
public:
    // Starts with one empty command, and later steps only add to the list, so commands_.back() is
    // valid in each method.
    explicit Splitter(std::string_view line) : line_(line) { commands_.emplace_back(); }

    Split run()
    {
        while (at_ < line_.size() && words_ < maxWords) {
            char c = line_[at_];
            if (isBlank(c)) {
                finishWord();
                ++at_;
            } else if (c == '#' && !inWord_) {
                skipComment();
            } else if (c == '$' && at_ + 1 < line_.size() && line_[at_ + 1] == '(') {
                finishCommand();
                at_ += 2; // "$(…)": the inner command is a command of its own
            } else if (c == '&' && at_ + 1 < line_.size() && line_[at_ + 1] == '>') {
                startRedirection(); // "&> file"
            } else if (endsCommand(c)) {
                // The mark has to be set before finishCommand moves on to a new command. In "a ||
                // b" the first bar has a bar after it and the second has one before it, so neither
                // marks "a".
                if (c == '|' && !(at_ + 1 < line_.size() && line_[at_ + 1] == '|') && !(at_ > 0 && line_[at_ - 1] == '|'))
                    commands_.back().pipesIntoNext = true; // "|" or "|&", not "||"
                finishCommand();
                ++at_;
            } else if (isRedirection(c)) {
                // "cmd 2>err" drops the 2, while "cmd 2 >err" has already filed it at the blank
                // and "cmd '2'>err" keeps it because it was quoted.
                if (allDigits(word_.text) && !quotedWord_)
                    dropWord(); // "2>" names a descriptor, not an argument
                startRedirection();
            } else {
                readWordCharacter(c);
            }
        }
        finishCommand();
        Split found;
        // A backslash as the last character moves at_ one past the end, hence the bound.
        found.readTo = std::min(at_, line_.size());
        for (auto& command : commands_)
            if (!command.words.empty() || !command.others.empty())
                found.commands.push_back(std::move(command));
        return found;
    }

private:
    // Takes one plain character, one escape or one whole quoted part, so a word can be built over
    // several calls: "-p'a b'" at the start of the line gives the text "-pa b" with begin 0 and
    // end 7. inWord_ is set before quotes are read, so '' still counts as a word, an empty one.
    void readWordCharacter(char c)
    {
        if (!inWord_) {
            inWord_ = true;
            word_.begin = at_;
        }
        if (c == '\'') {
            quotedWord_ = true;
            std::size_t close = line_.find('\'', at_ + 1);
            // A quote that is not closed runs to the end of the line.
            std::size_t end = close == std::string_view::npos ? line_.size() : close;
            word_.text.append(line_.substr(at_ + 1, end - at_ - 1));
            at_ = end == line_.size() ? end : end + 1;
        } else if (c == '"') {
            quotedWord_ = true;
            readDoubleQuoted();
        } else if (c == '$' && at_ + 1 < line_.size() && line_[at_ + 1] == '\'') {
            quotedWord_ = true;
            readAnsiQuoted();
        } else if (c == '\\') {
            if (at_ + 1 < line_.size() && line_[at_ + 1] != '\n')
                word_.text += line_[at_ + 1];
            at_ += 2;
        } else {
            word_.text += c;
            ++at_;
        }
        word_.end = std::min(at_, line_.size());
    }

    // Inside "…" a backslash keeps its meaning only before $ ` " \ and a newline.
    void readDoubleQuoted()
    {
        ++at_;
        while (at_ < line_.size() && line_[at_] != '"') {
            char c = line_[at_];
            if (c == '\\' && at_ + 1 < line_.size()) {
                char next = line_[at_ + 1];
                if (next == '$' || next == '`' || next == '"' || next == '\\')
                    word_.text += next;
                else if (next != '\n')
                    word_.text.append({c, next});
                at_ += 2;
            } else {
                word_.text += c;
                ++at_;
            }
        }
        at_ = std::min(at_ + 1, line_.size());
    }

    // $'…': backslash sequences are kept as written, only \' and \\ are read.
    void readAnsiQuoted()
    {
        at_ += 2;
        while (at_ < line_.size() && line_[at_] != '\'') {
            if (line_[at_] == '\\' && at_ + 1 < line_.size()) {
                char next = line_[at_ + 1];
                if (next == '\'' || next == '\\')
                    word_.text += next;
                else
                    word_.text.append({'\\', next});
                at_ += 2;
            } else {
                word_.text += line_[at_++];
            }
        }
        at_ = std::min(at_ + 1, line_.size());
    }

    // "# …" to the end of the line: not an argument, kept among the others so what it says is still masked.
    void skipComment()
    {
        std::size_t end = std::min(line_.find('\n', at_), line_.size());
        // Comments count towards maxWords too, and at_ is left on the newline so that run ends the
        // command there.
        ++words_;
        commands_.back().others.push_back(Word{std::string(line_.substr(at_, end - at_)), at_, end});
        at_ = end;
    }

    // "<", ">", ">>", "<<<", ">&", "&>": the next word is where the stream goes, not an argument.
    void startRedirection()
    {
        // The word before the sign must be filed first, or "cat>out" would treat "cat" as the
        // target.
        finishWord();
        // Taking the "&" here as well keeps "2>&1" in one command, with "1" as the target.
        while (at_ < line_.size() && (isRedirection(line_[at_]) || line_[at_] == '&'))
            ++at_;
        redirectionTarget_ = true;
    }

    void finishWord()
    {
        if (!inWord_)
            return;
        ++words_;
        Command& command = commands_.back();
        if (redirectionTarget_)
            command.others.push_back(std::move(word_));
        else
            command.words.push_back(std::move(word_));
        redirectionTarget_ = false;
        dropWord();
    }

    void dropWord()
    {
        word_ = Word{};
        inWord_ = false;
        quotedWord_ = false;
    }

    void finishCommand()
    {
        finishWord();
        // A sign with no word after it must not claim the first word of the next command.
        redirectionTarget_ = false;
        // An empty command is used again, so the second "&" of "&&" adds nothing.
        if (!commands_.back().words.empty() || !commands_.back().others.empty())
            commands_.emplace_back();
    }

    std::string_view line_;
    std::size_t at_ = 0;
    std::size_t words_ = 0;
    std::vector<Command> commands_;
    Word word_{};
    bool inWord_ = false;
    bool quotedWord_ = false;
    bool redirectionTarget_ = false;
};

} // namespace

Split split(std::string_view line)
{
    return Splitter(line).run();
}

} // namespace quorvel::ShellWords
