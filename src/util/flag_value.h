#pragma once
// The lenient flag reading of the settings and tax inputs.

#include "util/json_writer.h"

namespace tillora {

enum class Flag { on, off, none };

// true/false: on/off. A whole number: off for 0, on otherwise (also beyond the signed 64-bit
// range); a number with a fraction or exponent form (2.0 included): none. A text, trimmed of
// white space and with ASCII letters lower-cased: "1", "true", "yes", "on" give on; "0", "false",
// "no", "off" give off; anything else none. Null, arrays and objects: none. Never fails.
Flag parse_flag_value(const json& value);

}  // namespace tillora
