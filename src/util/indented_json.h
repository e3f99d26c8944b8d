#pragma once
// The indented form of a settings file that people may read or edit by hand: a line break after
// each opening bracket, members and elements indented by two spaces per level, "key": value, the
// closing bracket on its own line, empty arrays and objects as [] and {}, no line break at the end.
// Scalars are written exactly as by write_json.

#include <string>

#include "util/json_writer.h"

namespace tillora {

std::string write_json_indented(const ordered_json& value);

}  // namespace tillora
