/*
 * Walks the value recursively, appending to one string, and leaves scalars and empty containers to
 * write_json.
 */
#include "util/indented_json.h"

namespace tillora {
namespace {

void append_indented(std::string& out, const ordered_json& value, size_t depth) {
    const bool container = value.is_array() || value.is_object();
    if (!container || value.empty()) {
        out += write_json(value);
        return;
    }
    // Members sit one level deeper than their brackets: inside a list at depth 1 the elements get
    // four spaces and the closing bracket two.
    const std::string inner((depth + 1) * 2, ' ');
    out += value.is_object() ? "{\n" : "[\n";
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        // The comma goes before each element but the first, so none trails the last.
        if (!first) out += ",\n";
        first = false;
        out += inner;
        // Only an object's iterator has a key; asking an array's for one throws.
        if (value.is_object()) {
            append_json_string(out, it.key());
            out += ": ";
        }
        append_indented(out, it.value(), depth + 1);
    }
    out += '\n';
    out.append(depth * 2, ' ');
    out += value.is_object() ? '}' : ']';
}

}  // namespace

std::string write_json_indented(const ordered_json& value) {
    std::string out;
    append_indented(out, value, 0);
    return out;
}

}  // namespace tillora
