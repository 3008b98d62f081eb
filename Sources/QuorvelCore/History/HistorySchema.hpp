#pragma once

#include <string>

namespace quorvel {

// Version 1 of the history database. The command-line tool opens the same file, so table and column names are
// a contract.
std::string historySchemaV1();

} // namespace quorvel
