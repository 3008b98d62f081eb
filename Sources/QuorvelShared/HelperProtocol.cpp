/*
 * Translates helper requests and replies between structs and JSON text. A request travels as an
 * id, a selector string and an argument array whose length and types depend on the operation; a
 * reply carries an id and an array of values. Decoding checks the envelope first, then the
 * selector, then the arguments, and yields nothing at the first mismatch, so callers never see a
 * half-filled request.
 */
#include "QuorvelShared/HelperProtocol.hpp"

#include <array>
#include <cmath>
#include <limits>

namespace quorvel {
namespace {

// Indexed by the numeric value of HelperOperation, so the order here must match the enum. Both
// directions use this table; a reordered entry would silently map a selector to another operation.
constexpr std::array<std::string_view, 5> selectors = {
    "helloWithAppProtocolVersion:reply:", "allProcessStatsWithReply:", "fanStatusWithReply:",
    "holdFansWithShare:leaseSeconds:reply:", "releaseFansWithReply:"};

// JSON has no NaN or infinity, so such a value travels as null and comes back as NaN through
// numberOrNaN(). Infinity is therefore not preserved as such.
json::Value finiteOrNull(double value)
{
    return std::isfinite(value) ? json::Value(value) : json::Value(nullptr);
}

// A share or lease: a finite number, or null for one that was not.
std::optional<double> numberOrNaN(const json::Value& value)
{
    // NaN here is a present value, distinct from the empty optional that makes the caller reject
    // the request.
    if (value.is_null())
        return std::numeric_limits<double>::quiet_NaN();
    return json::asNumber(value);
}

} // namespace

std::string_view wireSelector(HelperOperation operation)
{
    // There is no bounds check, so the operation must be one of those listed in the table.
    return selectors[static_cast<std::size_t>(operation)];
}

std::optional<HelperOperation> operationFromSelector(std::string_view selector)
{
    for (std::size_t i = 0; i < selectors.size(); ++i)
        if (selectors[i] == selector)
            return static_cast<HelperOperation>(i);
    return std::nullopt;
}

HelperRequest HelperRequest::hello(std::uint64_t id, std::int64_t version)
{
    HelperRequest request;
    request.id = id;
    request.operation = HelperOperation::hello;
    request.appProtocolVersion = version;
    return request;
}

HelperRequest HelperRequest::simple(std::uint64_t id, HelperOperation operation)
{
    HelperRequest request;
    request.id = id;
    request.operation = operation;
    return request;
}

HelperRequest HelperRequest::holdFans(std::uint64_t id, double share, double leaseSeconds)
{
    HelperRequest request;
    request.id = id;
    request.operation = HelperOperation::holdFans;
    request.share = share;
    request.leaseSeconds = leaseSeconds;
    return request;
}

std::string HelperRequest::encode() const
{
    // Stays an empty array for operations without arguments, because decode() requires the key to
    // be present and the array to be empty for them.
    json::Value args = json::Value::array();
    if (operation == HelperOperation::hello)
        args.push_back(appProtocolVersion);
    else if (operation == HelperOperation::holdFans)
        args = json::Value::array({finiteOrNull(share), finiteOrNull(leaseSeconds)});
    json::Value request{{"id", id}, {"op", wireSelector(operation)}, {"args", args}};
    // The fallback object has no id, so decode() on the other side would refuse it.
    return json::dump(request).value_or("{}");
}

std::optional<HelperRequest> HelperRequest::decode(std::string_view text)
{
    std::optional<json::Value> value = json::parse(text, json::Kind::object);
    if (!value)
        return std::nullopt;
    auto id = json::integer<std::uint64_t>(*value, "id");
    auto selector = json::string(*value, "op");
    const json::Value* args = json::member(*value, "args");
    // The null test must precede is_array(), which goes through the pointer.
    if (!id || !selector || args == nullptr || !args->is_array())
        return std::nullopt;
    auto operation = operationFromSelector(*selector);
    if (!operation)
        return std::nullopt;
    // Sets the id and operation for every case; the switch adds only the arguments that operation
    // carries.
    HelperRequest request = simple(*id, *operation);
    switch (*operation) {
    case HelperOperation::hello: {
        if (args->size() != 1)
            return std::nullopt;
        auto version = json::asInteger<std::int64_t>((*args)[0]);
        if (!version)
            return std::nullopt;
        request.appProtocolVersion = *version;
        return request;
    }
    case HelperOperation::holdFans: {
        // The count is checked before indexing, and it must match exactly, so extra arguments are
        // refused as well as missing ones.
        if (args->size() != 2)
            return std::nullopt;
        auto share = numberOrNaN((*args)[0]);
        auto lease = numberOrNaN((*args)[1]);
        // A null share or lease passes as NaN and is left for the fan rules to deal with; text or
        // another wrong type ends here.
        if (!share || !lease)
            return std::nullopt;
        request.share = *share;
        request.leaseSeconds = *lease;
        return request;
    }
    default:
        if (!args->empty())
            return std::nullopt;
        return request;
    }
}

std::optional<std::string> HelperReply::encode() const
{
    return json::dump(json::Value{{"id", id}, {"reply", values}});
}

std::optional<HelperReply> HelperReply::decode(std::string_view text)
{
    std::optional<json::Value> value = json::parse(text, json::Kind::object);
    if (!value)
        return std::nullopt;
    auto id = json::integer<std::uint64_t>(*value, "id");
    const json::Value* values = json::member(*value, "reply");
    if (!id || values == nullptr || !values->is_array())
        return std::nullopt;
    // The values are copied as they are; their count and types are not checked until something
    // reads them.
    return HelperReply{*id, *values};
}

std::optional<std::string> HelperReply::text(std::size_t position) const
{
    // Lets callers ask for a position the reply may not have: with one value, position 1 yields
    // nothing instead of reading past the end.
    if (!values.is_array() || position >= values.size())
        return std::nullopt;
    return json::asString(values[position]);
}

} // namespace quorvel
