#pragma once
// The JSON writer of every answer. nlohmann's own dump is not used for answers because its real
// numbers differ from ours (it writes 1e-05 and 1e+16 differently and switches to exponents at
// other magnitudes) and it throws on invalid UTF-8.
//
// Rules: compact; reals in the shortest round-trip digits, plain decimal from 1e-5 up to but
// excluding 1e16 with ".0" on whole values, otherwise "d[.ddd]e+N" / "e-N"; NaN and infinities as
// null; strings escape only '"', '\\' and U+0000..U+001F; invalid UTF-8 becomes U+FFFD.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tillora {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

// Serialises a value; `json` objects come out with ascending keys, `ordered_json` in insertion
// order.
std::string write_json(const json& value);
std::string write_json(const ordered_json& value);

// Appends one real number in the answer form ("5.0", "0.00001", "1e+16", "null").
void append_json_real(std::string& out, double value);

// Appends a quoted, escaped JSON string.
void append_json_string(std::string& out, std::string_view text);

}  // namespace tillora
