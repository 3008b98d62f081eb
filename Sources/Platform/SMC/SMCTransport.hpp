#pragma once
// Where SMC call blocks go: one structure call with an 80-byte input and an 80-byte output. The hwmon
// backend answers from /sys; the simulated backend from a key table.

#include "Platform/SMC/SMCBlock.hpp"

namespace quorvel {

class SMCTransport {
public:
    virtual ~SMCTransport() = default;
    // Runs the command in `input`. False when the call itself failed; otherwise `output` holds the answer,
    // with its result byte 0 on success.
    virtual bool call(const SMCBlock& input, SMCBlock& output) = 0;
};

} // namespace quorvel
