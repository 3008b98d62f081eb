#pragma once
// The one interface between the app (and the companion tool) and the privileged helper: five operations,
// each answered exactly once, carried over a Unix socket as length-prefixed JSON frames (HelperFrame).
//
// A request is {"id": N, "op": "<wire selector>", "args": [...]} and its reply {"id": N, "reply": [...]}.
// The reply array holds the operation's answer values in order; an absent value is null, and a data blob
// (a statistics batch, a fan status) travels as a JSON string holding the blob's text. Requests on one
// connection are answered one at a time in the order they arrived.

#include "QuorvelShared/Json.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The protocol the app speaks; it accepts a helper only when the helper answers this number.
inline constexpr std::int64_t helperProtocolVersion = 2;
// The helper's own version, answered by hello and printed by its self-test.
inline constexpr std::string_view helperVersion = "1.1";

// Requests are tiny; replies carry up to 8,192 process records.
inline constexpr std::size_t helperRequestLimit = 64u << 10;
inline constexpr std::size_t helperReplyLimit = 16u << 20;

enum class HelperOperation { hello, allProcessStats, fanStatus, holdFans, releaseFans };

// "helloWithAppProtocolVersion:reply:" and so on, in the interface's order.
std::string_view wireSelector(HelperOperation operation);
std::optional<HelperOperation> operationFromSelector(std::string_view selector);

struct HelperRequest {
    std::uint64_t id = 0;
    HelperOperation operation = HelperOperation::hello;
    // hello: the caller's protocol version.
    std::int64_t appProtocolVersion = 0;
    // holdFans: the wanted share and lease. JSON has no NaN: a number that is not finite travels as null
    // and arrives as NaN, so the helper's own refusal of it still applies.
    double share = 0;
    double leaseSeconds = 0;

    static HelperRequest hello(std::uint64_t id, std::int64_t version);
    static HelperRequest simple(std::uint64_t id, HelperOperation operation);
    static HelperRequest holdFans(std::uint64_t id, double share, double leaseSeconds);

    // Compact JSON text of the request; never absent (non-finite numbers become null).
    std::string encode() const;
    // Strict: an object with an unsigned integer id, a known selector and the arguments that operation takes.
    static std::optional<HelperRequest> decode(std::string_view text);
};

struct HelperReply {
    std::uint64_t id = 0;
    // The answer values in order (see each operation in HelperClient and HelperService).
    json::Value values = json::Value::array();

    // Absent when a value is not finite.
    std::optional<std::string> encode() const;
    static std::optional<HelperReply> decode(std::string_view text);

    // The value at `position` as text; absent when it is missing, null or not a string.
    std::optional<std::string> text(std::size_t position) const;
};

} // namespace quorvel
