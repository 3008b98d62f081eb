#pragma once
// The strict JSON reader behind json::parse. nlohmann's own reader ends a document at a NUL byte, takes a
// byte-order mark, keeps the last of two equal keys and refuses a whole document for one number beyond the
// range of a double; this one reads RFC 8259 exactly, with the few repairs outside text needs.

#include "QuorvelShared/JsonRaw.hpp"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::json {

class Reader {
public:
    // `keepText`: top-level members whose exact text is kept when they are strings or numbers.
    Reader(std::string_view text, std::initializer_list<std::string_view> keepText);

    // The document's one value, or absent when the text is not one JSON value with nothing but white space
    // around it.
    std::optional<Value> document();

    // What a person's hand-edited file still says: a leading byte-order mark is passed over, "//" comments
    // count as white space, the last of repeated keys counts, and whatever follows the first complete value
    // is ignored. Everything else is read as strictly as document() reads it. For recovering what it can of
    // a file the strict reading refused, never for reading what a peer sends.
    std::optional<Value> leniently();

private:
    bool value(Value& out, int depth);
    bool object(Value& out, int depth);
    bool array(Value& out, int depth);
    bool string(std::string& out, bool isKey);
    bool unicodeEscape(std::string& out, bool isKey);
    bool number(Value& out);
    bool word(std::string_view literal);
    bool keepsText(const std::string& key, int depth) const;
    void skipSpace();
    bool atEnd() const { return at_ >= text_.size(); }
    char peek() const { return text_[at_]; }

    std::string_view text_;
    std::initializer_list<std::string_view> keepText_;
    std::size_t at_ = 0;
    bool lenient_ = false;
};

// Recovers what it can of a hand-edited or damaged object that parse() refused: a byte-order mark, "//"
// comments, repeated keys (the last counts) and text after the object are let through (Reader::leniently).
// Absent when the text does not start with a complete object even so.
std::optional<Value> parseLeniently(std::string_view text);

} // namespace quorvel::json
