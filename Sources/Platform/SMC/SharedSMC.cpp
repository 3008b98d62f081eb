/*
 * Keeps one transport and its client for the whole process and puts C functions in front of them.
 * The first use builds the hwmon transport unless setSharedSMCTransport has installed another.
 * Results are stored through the caller's pointers after the operation has succeeded, so a failure
 * leaves them untouched.
 */
#include "Platform/SMC/SharedSMC.hpp"

#include "CSysInfo/CSysInfo.h"
#include "Platform/SMC/HwmonSMCTransport.hpp"

#include <cstring>

namespace quorvel {
namespace {

struct Shared {
    std::unique_ptr<SMCTransport> transport;
    // Declared after the transport so that it is destroyed first, as it holds a raw pointer to it.
    std::unique_ptr<SMCClient> client;
};

Shared& shared()
{
    static Shared instance;
    return instance;
}

} // namespace

void setSharedSMCTransport(std::unique_ptr<SMCTransport> transport)
{
    Shared& state = shared();
    state.transport = std::move(transport);
    // The old client still points at the transport just destroyed, so it must go too, and with it
    // any reference sharedSMC() returned earlier.
    state.client = std::make_unique<SMCClient>(state.transport.get());
}

SMCClient& sharedSMC()
{
    Shared& state = shared();
    if (!state.client)
        setSharedSMCTransport(std::make_unique<HwmonSMCTransport>("/"));
    return *state.client;
}

} // namespace quorvel

extern "C" {

int csi_smc_read_number(const char* key, double* out)
{
    if (key == nullptr || out == nullptr)
        return 0;
    std::optional<double> value = quorvel::sharedSMC().readNumber(key);
    if (!value)
        return 0;
    *out = *value;
    return 1;
}

int csi_smc_key_info(const char* key, uint32_t* size, uint32_t* type)
{
    if (key == nullptr)
        return 0;
    auto info = quorvel::sharedSMC().keyInfo(key);
    if (!info)
        return 0;
    if (size != nullptr)
        *size = info->size;
    // Has a value, as the type came from smcText and is four characters long.
    if (type != nullptr)
        *type = *quorvel::smcCode(info->type);
    return 1;
}

int csi_smc_write_raw(const char* key, const uint8_t* bytes, uint32_t length)
{
    if (key == nullptr)
        return 0;
    return quorvel::sharedSMC().writeRaw(key, bytes, length) ? 1 : 0;
}

int csi_smc_last_result(void)
{
    return quorvel::sharedSMC().lastResult();
}
}
