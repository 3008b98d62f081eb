#pragma once

#include <string_view>

namespace quorvel {

// Version 1 of the history database. The command-line tool opens the same file, so table and column names are
// a contract.
extern const std::string_view historySchemaV1;

} // namespace quorvel
