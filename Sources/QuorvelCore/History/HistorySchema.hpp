#pragma once

#include <string>

namespace quorvel {

// Version 1 of the history database. The command-line tool opens the same file, so table and column names are
// a contract.
std::string historySchemaV1();

// The apps' minute rows summed per minute, kept by every write and pruned with the minutes: the machine-wide
// series and totals of the last days read one row a minute instead of one per app and minute. Filled from the
// rows already there when the table is added.
std::string minuteTotalSchema();

} // namespace quorvel
