#pragma once
// How the JSON reader names a value it did not expect, and the strict integer view of a JSON
// number. Shared by the argument reader (commands/) and the input-record readers (db/records/).

#include <cstdint>
#include <optional>
#include <string>

#include "util/json_writer.h"

namespace tillora {

// The JSON reader's description of a value found where another kind was expected
// ("string \"7\"", "floating point `7.5`", "integer `3`", "null", "sequence", "map", ...).
std::string describe_json_value(const json& value);

// The integer in a JSON number written without fraction or exponent that fits a signed 64-bit
// integer, or nothing.
std::optional<std::int64_t> json_to_int64(const json& value);

}  // namespace tillora
