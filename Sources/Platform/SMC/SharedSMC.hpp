#pragma once
// The one process-wide SMC behind the csi_smc_* functions of CSysInfo.h. By default it is the hwmon backend
// over "/"; developer tools and tests point it at a fixture tree or a simulated key table before the first
// read. Like the rest of the module it takes no locks: one caller at a time.

#include "Platform/SMC/SMCClient.hpp"

#include <memory>

namespace quorvel {

// Replaces the shared transport (and resets the last result).
void setSharedSMCTransport(std::unique_ptr<SMCTransport> transport);
SMCClient& sharedSMC();

} // namespace quorvel
