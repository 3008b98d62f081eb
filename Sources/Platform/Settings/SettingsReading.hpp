#pragma once
// How a stored setting is read as a given type. The rules follow the platform settings the program was
// designed against, so a value written by hand or by an older version reads the same way:
// - a Boolean read (boolValue) accepts Booleans, numbers (non-zero is on) and the texts "YES"/"true" in
//   any case or a whole number other than 0; anything else, absence included, is off;
// - typed reads (boolean, number, integer, string) give a value only when the stored value has that type:
//   a number is never read from a text ("5" is absent), a Boolean is not a number, and an integer read of
//   2.5 is absent while 5.0 gives 5.

#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::SettingsReading {

bool boolValue(const json::Value* stored);
std::optional<bool> boolean(const json::Value* stored);
std::optional<double> number(const json::Value* stored);
std::optional<std::int64_t> integer(const json::Value* stored);
std::optional<std::string> string(const json::Value* stored);

} // namespace quorvel::SettingsReading
