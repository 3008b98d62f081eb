/*
 * Reads JSON text by recursive descent with one cursor, at_, which nothing ever moves back, so one
 * Reader serves one reading. Both public readings start value() at depth 0; value() picks a method
 * by the first character, and object() and array() call it again for what they hold. Each of these
 * methods starts with the cursor on the first character of its piece and, on success, leaves it
 * just past the last one. A false from any of them ends the whole reading, and the half-filled
 * value is dropped.
 */
#include "QuorvelShared/JsonReader.hpp"

#include "QuorvelShared/TextParsing.hpp"
#include "QuorvelShared/Utf8.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace quorvel::json {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The code point must not be a surrogate; unicodeEscape() sorts those out before it calls this.
// The first byte holds the top bits and each further byte six more: U+00E9 becomes 0xC3 (0xC0 | 3)
// and 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Whether a number that from_chars found out of range is too big (rather than too small) for a double:
// the power of ten of its first significant digit is positive. `digits` is the number without its sign.
bool isBeyondDouble(std::string_view digits)
{
    std::size_t exponentAt = digits.find_first_of("eE");
    std::string_view mantissa = digits.substr(0, exponentAt);
    long long exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view written = digits.substr(exponentAt + 1);
        bool negative = !written.empty() && written.front() == '-';
        if (!written.empty() && (written.front() == '-' || written.front() == '+'))
            written.remove_prefix(1);
        // The cap is applied at every digit, so an exponent hundreds of digits long cannot
        // overflow: the product before capping stays near 10^13.
        for (char c : written)
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000'000LL);
        if (negative)
            exponent = -exponent;
    }
    std::size_t point = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, point);
    std::size_t firstNonZero = whole.find_first_not_of('0');
    // Counts the digits from the first nonzero one to the point: "1e999" gives 999 + 1 = 1000, too
    // big, and "1e-999" gives -999 + 1 = -998, too small.
    if (firstNonZero != std::string_view::npos)
        return exponent + static_cast<long long>(whole.size() - firstNonZero) > 0;
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    std::size_t leadingZeros = fraction.find_first_not_of('0');
    if (leadingZeros == std::string_view::npos)
        return false; // zero
    // Zeros after the point lower the first significant digit: "0.001e999" gives 999 - 2 = 997,
    // still too big.
    return exponent - static_cast<long long>(leadingZeros) > 0;
}

} // namespace

// Neither the text nor the list of names is copied: both must outlive the reading.
Reader::Reader(std::string_view text, std::initializer_list<std::string_view> keepText)
    : text_(text), keepText_(keepText)
{
}

std::optional<Value> Reader::document()
{
    Value out;
    skipSpace();
    if (!value(out, 0))
        return std::nullopt;
    skipSpace();
    if (!atEnd())
        return std::nullopt; // a NUL byte or anything else after the value
    return out;
}

std::optional<Value> Reader::leniently()
{
    // Must be set before the first skipSpace(), or a comment at the top of the file would be
    // refused.
    lenient_ = true;
    if (text_.starts_with("\xEF\xBB\xBF"))
        at_ = 3;
    Value out;
    skipSpace();
    if (!value(out, 0))
        return std::nullopt;
    return out;
}

void Reader::skipSpace()
{
    for (;;) {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
        // A comment is passed up to its newline, which the next round takes as white space; the
        // loop therefore gets through several comment lines in a row. A comment without a newline
        // runs to the end of the text.
        if (!lenient_ || text_.substr(at_, 2) != "//")
            return;
        std::size_t lineEnd = text_.find('\n', at_);
        at_ = lineEnd == std::string_view::npos ? text_.size() : lineEnd;
    }
}

// `depth` counts the arrays and objects around this value, so the outermost one is entered with 1.
// Both the nesting limit and keepsText() rest on that count.
bool Reader::value(Value& out, int depth)
{
    if (atEnd())
        return false;
    switch (peek()) {
    case '{':
        return object(out, depth + 1);
    case '[':
        return array(out, depth + 1);
    case '"': {
        std::string text;
        if (!string(text, false))
            return false;
        out = std::move(text);
        return true;
    }
    case 't':
        out = true;
        return word("true");
    case 'f':
        out = false;
        return word("false");
    case 'n':
        out = nullptr;
        return word("null");
    default:
        // Every other character lands here, and number() refuses those that cannot start a number,
        // such as the "]" after a trailing comma.
        return number(out);
    }
}

bool Reader::word(std::string_view literal)
{
    // Near the end of the text substr() gives a shorter piece, which simply compares unequal.
    // Letters after the word ("nullx") are left for the caller to refuse.
    if (text_.substr(at_, literal.size()) != literal)
        return false;
    at_ += literal.size();
    return true;
}

bool Reader::keepsText(const std::string& key, int depth) const
{
    // Depth 1 is the top-level object; a member of the same name further down is read as usual.
    return depth == 1 && std::find(keepText_.begin(), keepText_.end(), key) != keepText_.end();
}

bool Reader::object(Value& out, int depth)
{
    // Objects and arrays recurse through value(), so this limit also bounds the stack a hostile or
    // broken text can use: 256 levels pass, the 257th is refused.
    if (depth > maximumDepth)
        return false;
    ++at_;
    out = Value::object();
    skipSpace();
    if (!atEnd() && peek() == '}') {
        ++at_;
        return true;
    }
    for (;;) {
        skipSpace();
        std::string key;
        // After a comma the loop comes back here and demands a key, so {"a":1,} is refused.
        if (atEnd() || peek() != '"' || !string(key, true))
            return false;
        skipSpace();
        if (atEnd() || peek() != ':')
            return false;
        ++at_;
        skipSpace();
        // Checked before the value is read, because emplace() below keeps an existing member and
        // would drop the later one.
        if (out.contains(key)) {
            if (!lenient_)
                return false; // which of two equal keys counts is not for a reader to guess
            out.erase(key);   // a person editing the file by hand meant the later one
        }
        // White space is already skipped here and value() takes none after itself, so start to at_
        // is exactly the member's own text, quotes included.
        std::size_t start = at_;
        Value member;
        if (!value(member, depth))
            return false;
        // A number beyond the range of a double is already raw at this point, so it fails both
        // tests and keeps the text number() gave it.
        if (keepsText(key, depth) && (member.is_string() || member.is_number()))
            member = raw(validUtf8(text_.substr(start, at_ - start)));
        out.emplace(std::move(key), std::move(member));
        skipSpace();
        if (atEnd())
            return false;
        char next = text_[at_++];
        if (next == '}')
            return true;
        if (next != ',')
            return false;
    }
}

bool Reader::array(Value& out, int depth)
{
    if (depth > maximumDepth)
        return false;
    ++at_;
    out = Value::array();
    skipSpace();
    if (!atEnd() && peek() == ']') {
        ++at_;
        return true;
    }
    for (;;) {
        // A comma must be followed by another element: for [1,] value() meets the "]" and fails.
        skipSpace();
        Value element;
        if (!value(element, depth))
            return false;
        out.push_back(std::move(element));
        skipSpace();
        if (atEnd())
            return false;
        char next = text_[at_++];
        if (next == ']')
            return true;
        if (next != ',')
            return false;
    }
}

// A string's text: escapes decoded; in a value, each invalid UTF-8 byte and each lone surrogate escape
// becomes U+FFFD (one bad byte in a process name must not cost the document); in a key they refuse it.
bool Reader::string(std::string& out, bool isKey)
{
    ++at_;
    for (;;) {
        // Plain ASCII is copied a run at a time; the run stops at whatever needs a decision: a
        // quote, a backslash, a control character or a byte of a longer UTF-8 sequence.
        std::size_t runStart = at_;
        while (!atEnd()) {
            unsigned char c = static_cast<unsigned char>(peek());
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++at_;
        }
        out.append(text_.substr(runStart, at_ - runStart));
        if (atEnd())
            return false;
        unsigned char c = static_cast<unsigned char>(peek());
        if (c == '"') {
            ++at_;
            return true;
        }
        if (c < 0x20)
            return false; // control characters, NUL included, must be escaped inside strings
        if (c >= 0x80) {
            // A length of 0 marks an invalid sequence. Only its first byte is skipped, so that
            // reading resumes at the very next byte and valid text after it is kept.
            std::size_t length = Utf8::sequenceLength(text_, at_);
            if (length == 0) {
                if (isKey)
                    return false;
                out.append(replacement);
                ++at_;
            } else {
                out.append(text_.substr(at_, length));
                at_ += length;
            }
            continue;
        }
        ++at_; // the backslash
        if (atEnd())
            return false;
        char escape = text_[at_++];
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            out += escape;
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u':
            if (!unicodeEscape(out, isKey))
                return false;
            break;
        default:
            return false;
        }
    }
}

bool Reader::unicodeEscape(std::string& out, bool isKey)
{
    // Reads four hex digits without moving the cursor, so the second half of a possible pair can
    // be looked at and left in place. Gives -1 when the text is too short or a digit is wrong.
    auto hex4 = [&](std::size_t from) -> long {
        if (from + 4 > text_.size())
            return -1;
        long value = 0;
        for (std::size_t k = from; k < from + 4; ++k) {
            int digit = TextParsing::hexDigit(text_[k]);
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        return value;
    };
    long unit = hex4(at_);
    if (unit < 0)
        return false;
    at_ += 4;
    if (unit >= 0xD800 && unit <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
        long low = hex4(at_ + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            at_ += 6;
            appendUtf8(out, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
            return true;
        }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        if (isKey)
            return false;
        out.append(replacement);
        return true;
    }
    appendUtf8(out, static_cast<char32_t>(unit));
    return true;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? as an unsigned or signed 64-bit integer when it is a whole
// number that fits, else as a double; one beyond the range of a double is kept as its text.
bool Reader::number(Value& out)
{
    const std::size_t start = at_;
    if (peek() == '-')
        ++at_;
    if (atEnd() || !isDigit(peek()))
        return false;
    // A leading zero stands alone: "01" is read as 0, and the 1 left over makes document(),
    // object() or array() refuse the text.
    if (peek() == '0')
        ++at_;
    else
        while (!atEnd() && isDigit(peek()))
            ++at_;
    bool whole = true;
    if (!atEnd() && peek() == '.') {
        whole = false;
        ++at_;
        if (atEnd() || !isDigit(peek()))
            return false;
        while (!atEnd() && isDigit(peek()))
            ++at_;
    }
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
        whole = false;
        ++at_;
        if (!atEnd() && (peek() == '+' || peek() == '-'))
            ++at_;
        if (atEnd() || !isDigit(peek()))
            return false;
        while (!atEnd() && isDigit(peek()))
            ++at_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    const bool negative = *first == '-';
    // Only text without a point or exponent becomes an integer, so "1.0" and "1e2" are doubles. A
    // whole number too large for 64 bits, such as 18446744073709551616, falls through to the
    // double below and loses precision.
    if (whole) {
        if (negative) {
            std::int64_t integer = 0;
            if (std::from_chars(first, last, integer).ec == std::errc()) {
                out = integer;
                return true;
            }
        } else {
            std::uint64_t integer = 0;
            if (std::from_chars(first, last, integer).ec == std::errc()) {
                out = integer;
                return true;
            }
        }
    }
    double real = 0;
    std::from_chars_result read = std::from_chars(first, last, real);
    if (read.ec == std::errc()) {
        out = real;
        return true;
    }
    // The grammar was checked above, so only the range can have failed, and from_chars gives the
    // same error for too big and too small. Too big is kept as text; too small becomes zero with
    // its sign.
    std::string_view digits(first + (negative ? 1 : 0), last);
    if (isBeyondDouble(digits))
        out = raw(std::string(first, last));
    else
        out = negative ? -0.0 : 0.0;
    return true;
}

} // namespace quorvel::json
