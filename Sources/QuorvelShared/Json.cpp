#include "QuorvelShared/Json.hpp"

#include <vector>

namespace quorvel::json {

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are not one.
size_t validSequenceLength(std::string_view s, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        if (c == 0xED)
            high = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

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

// The deepest nesting of arrays and objects in `text`, counting only brackets outside strings; stops counting
// once `limit` is passed. Parsing itself would cope with deeper documents, but copying, dumping or destroying
// one recurses once per level and runs out of stack.
bool nestingWithin(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

std::string validUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = validSequenceLength(text, i);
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
    // Repair the bytes first: nlohmann refuses invalid UTF-8 inside strings, and a single bad byte in a
    // process name must not cost the whole document.
    if (!nestingWithin(text, maximumDepth))
        return std::nullopt;
    std::string repaired = validUtf8(text);
    Value value = Value::parse(repaired, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !kindMatches(value, topLevel))
        return std::nullopt;
    return value;
}

bool isFinite(const Value& value)
{
    // With a stack of its own, so that a deep value built in memory cannot exhaust the thread's stack.
    std::vector<const Value*> pending{&value};
    while (!pending.empty()) {
        const Value* next = pending.back();
        pending.pop_back();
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
    if (!isFinite(value))
        return std::nullopt;
    return value.dump(indent, ' ', false, Value::error_handler_t::replace);
}

const Value* member(const Value& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

bool has(const Value& object, std::string_view key)
{
    return member(object, key) != nullptr;
}

bool isNull(const Value& object, std::string_view key)
{
    const Value* found = member(object, key);
    return found && found->is_null();
}

std::optional<double> asNumber(const Value& value)
{
    if (!value.is_number())
        return std::nullopt;
    double number = value.get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<bool> asBoolean(const Value& value)
{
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
