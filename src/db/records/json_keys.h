#pragma once
// Reading one key of an untyped JSON input by its JSON type, shared by the command inputs
// (untyped_inputs.h) and the LAN routes' bodies. A value that is not an object has none of the
// keys; a key of another JSON type reads as absent. A text longer than its key's limit
// (text_limits.h) is refused with InputRefusal rather than taken as absent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/json_writer.h"

namespace tillora::db {

// The value under `key`, or nothing when `object` is not an object or lacks the key.
const json* find_key(const json& object, std::string_view key);

std::optional<std::string> get_text(const json& object, std::string_view key);

// Any JSON number, as a double.
std::optional<double> get_number(const json& object, std::string_view key);

// A JSON number written without fraction or exponent that fits a signed 64-bit integer.
std::optional<std::int64_t> get_integer(const json& object, std::string_view key);

// Only the boolean true.
bool is_true(const json& object, std::string_view key);

const json* get_array(const json& object, std::string_view key);

}  // namespace tillora::db
