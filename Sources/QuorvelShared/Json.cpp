/*
 * Reads, writes and queries JSON on top of nlohmann's value type. Parsing goes through Reader and
 * then checks the top-level kind; dump refuses non-finite numbers and picks its own writer when
 * raw text is inside. Raw text travels as a binary value with a private subtype, which raw, isRaw
 * and rawText agree on. The lookups build on member and answer a missing key or a wrong type with
 * an absent value instead of an exception.
 */
#include "QuorvelShared/Json.hpp"

#include "QuorvelShared/JsonRaw.hpp"
#include "QuorvelShared/JsonReader.hpp"
#include "QuorvelShared/Utf8.hpp"

#include <vector>

namespace quorvel::json {

namespace {

bool kindMatches(const Value& value, Kind kind)
{
    switch (kind) {
    case Kind::object:
        return value.is_object();
    case Kind::array:
        return value.is_array();
    case Kind::any:
        return true;
    }
    return false;
}

// The binary subtype that marks a raw value: JSON text kept as written.
constexpr std::uint64_t rawSubtype = 0x4A53;

// Tells dump whether the library's own writer will do. The pending pointers lead into value, which
// must not change meanwhile.
bool holdsRaw(const Value& value)
{
    std::vector<const Value*> pending{&value};
    while (!pending.empty()) {
        const Value* next = pending.back();
        pending.pop_back();
        if (isRaw(*next))
            return true;
        if (next->is_structured())
            for (const auto& element : *next)
                pending.push_back(&element);
    }
    return false;
}

// A negative indent means compact output, without breaks. Indent 2 at level 2 gives a new line and
// 4 spaces.
void lineBreak(std::string& out, int indent, int level)
{
    if (indent < 0)
        return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(level), ' ');
}

// Invalid UTF-8 in a string is replaced; the library's default would throw.
std::string scalarText(const Value& value)
{
    return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

// nlohmann's layout (compact, or `indent` spaces a level), with raw values written as their text.
void writeWithRaw(std::string& out, const Value& value, int indent, int level)
{
    if (auto text = rawText(value)) {
        out += *text;
    } else if (value.is_structured() && value.empty()) {
        // Empty containers are handled before the loops, which would put a line break between the
        // brackets when indenting.
        out += value.is_object() ? "{}" : "[]";
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (!first)
                out += ',';
            first = false;
            lineBreak(out, indent, level + 1);
            // Wrapping the key in a value gives it the same quotes and escapes as any string.
            out += scalarText(Value(member.key()));
            out += indent < 0 ? ":" : ": ";
            writeWithRaw(out, member.value(), indent, level + 1);
        }
        // The closing bracket goes back to the level of the container itself.
        lineBreak(out, indent, level);
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const Value& element : value) {
            if (!first)
                out += ',';
            first = false;
            lineBreak(out, indent, level + 1);
            writeWithRaw(out, element, indent, level + 1);
        }
        lineBreak(out, indent, level);
        out += ']';
    } else {
        out += scalarText(value);
    }
}

} // namespace

std::string validUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = Utf8::sequenceLength(text, i);
        // Zero means that no valid sequence starts here. Only one byte is replaced, so the next
        // can still begin a valid one: the bytes 61 FF 62 become a, the replacement character and
        // b.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::optional<Value> parse(std::string_view text, Kind topLevel)
{
    return parse(text, topLevel, {});
}

std::optional<Value> parse(std::string_view text, Kind topLevel, std::initializer_list<std::string_view> keepText)
{
    std::optional<Value> value = Reader(text, keepText).document();
    // The kind is checked after the whole text has been read, so [1] with Kind::object gives an
    // absent value.
    if (!value || !kindMatches(*value, topLevel))
        return std::nullopt;
    return value;
}

std::optional<Value> parseLeniently(std::string_view text)
{
    std::optional<Value> value = Reader(text, {}).leniently();
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

Value raw(std::string text)
{
    // The text is stored as it is, without checking that it is JSON.
    return Value::binary(Value::binary_t::container_type(text.begin(), text.end()), rawSubtype);
}

bool isRaw(const Value& value)
{
    // Both the presence and the number of the subtype are tested, so other binary values are not
    // taken for raw text.
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == rawSubtype;
}

std::optional<std::string_view> rawText(const Value& value)
{
    if (!isRaw(value))
        return std::nullopt;
    const auto& bytes = value.get_binary();
    // The view points into the value's own bytes and holds only while that value lives unchanged.
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool isFinite(const Value& value)
{
    // With a stack of its own, so that a deep value built in memory cannot exhaust the thread's stack.
    std::vector<const Value*> pending{&value};
    while (!pending.empty()) {
        const Value* next = pending.back();
        pending.pop_back();
        // Integers pass, and so does raw text, which is binary here: numbers inside it are not
        // examined.
        if (next->is_number_float() && !std::isfinite(next->get<double>()))
            return false;
        if (next->is_structured())
            for (const auto& element : *next)
                pending.push_back(&element);
    }
    return true;
}

std::optional<std::string> dump(const Value& value, int indent)
{
    // The library would write a NaN or infinity as null, so it is caught before writing.
    if (!isFinite(value))
        return std::nullopt;
    // The library writes binary values as an object of bytes and subtype, so raw text needs
    // writeWithRaw.
    if (!holdsRaw(value))
        return value.dump(indent, ' ', false, Value::error_handler_t::replace);
    std::string out;
    writeWithRaw(out, value, indent, 0);
    return out;
}

const Value* member(const Value& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto found = object.find(key);
    // The pointer leads into object and is good only as long as that is. A member holding null is
    // still found.
    return found == object.end() ? nullptr : &*found;
}

bool has(const Value& object, std::string_view key)
{
    return member(object, key) != nullptr;
}

bool isNull(const Value& object, std::string_view key)
{
    const Value* found = member(object, key);
    // A missing key gives false, which tells it apart from a key set to null.
    return found && found->is_null();
}

std::optional<double> asNumber(const Value& value)
{
    if (!value.is_number())
        return std::nullopt;
    // Integers are accepted too, but beyond 2^53 they may be rounded.
    double number = value.get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<bool> asBoolean(const Value& value)
{
    // Nothing is converted: 1 or "true" gives an absent value, not true.
    if (!value.is_boolean())
        return std::nullopt;
    return value.get<bool>();
}

std::optional<std::string> asString(const Value& value)
{
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

std::optional<double> number(const Value& object, std::string_view key)
{
    const Value* found = member(object, key);
    return found ? asNumber(*found) : std::nullopt;
}

std::optional<bool> boolean(const Value& object, std::string_view key)
{
    const Value* found = member(object, key);
    return found ? asBoolean(*found) : std::nullopt;
}

std::optional<std::string> string(const Value& object, std::string_view key)
{
    const Value* found = member(object, key);
    return found ? asString(*found) : std::nullopt;
}

} // namespace quorvel::json
