/*
 * Serialises a JSON value by one recursive walk that appends to a single string. Both write_json
 * overloads start the walk on an empty string; it writes the brackets, commas and integers itself
 * and hands reals and strings, object keys included, to the two public append functions, which
 * other code can call on their own. Reals are taken apart into digits and an exponent and laid out
 * again, and strings are copied in runs between the characters that need treatment.
 */
#include "util/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "util/untrusted_json.h"
#include "util/utf8.h"

namespace tillora {
namespace {

// A template, so that the same walk serves json and ordered_json; members come out in the order
// the container iterates them. A value at depth k_max_json_depth is still written, the next level
// throws. The text appended up to then stays in `out`, which write_json drops with its local
// string.
template <class Json>
void append_value(std::string& out, const Json& value, int depth = 0) {
    using nlohmann::detail::value_t;
    // Deeper values can only have been built in code, since reading refuses them; the bound keeps
    // this walk's recursion short.
    if (depth > k_max_json_depth) throw std::length_error("JSON nested too deeply to write");
    switch (value.type()) {
        case value_t::null:
        case value_t::discarded:
            out += "null";
            return;
        case value_t::boolean:
            out += value.template get<bool>() ? "true" : "false";
            return;
        case value_t::number_integer:
        case value_t::number_unsigned: {
            char buffer[24];
            // The longest results, -9223372036854775808 and 18446744073709551615, have 20
            // characters, so the buffer holds every integer and the error code needs no check.
            auto result = value.is_number_unsigned()
                              ? std::to_chars(buffer, buffer + sizeof buffer,
                                              value.template get<std::uint64_t>())
                              : std::to_chars(buffer, buffer + sizeof buffer,
                                              value.template get<std::int64_t>());
            out.append(buffer, result.ptr);
            return;
        }
        case value_t::number_float:
            append_json_real(out, value.template get<double>());
            return;
        case value_t::string:
            append_json_string(out, value.template get_ref<const std::string&>());
            return;
        // JSON has no form for raw bytes, so a binary value is written as null.
        case value_t::binary:
            out += "null";
            return;
        case value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first) out += ',';
                first = false;
                append_value(out, element, depth + 1);
            }
            out += ']';
            return;
        }
        case value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                append_json_string(out, it.key());
                out += ':';
                append_value(out, it.value(), depth + 1);
            }
            out += '}';
            return;
        }
    }
}

}  // namespace

void append_json_real(std::string& out, double value) {
    // Must come first: to_chars writes infinities and NaN without an 'e', and the splitting below
    // relies on finding one.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Shortest round-trip digits in scientific form, then laid out by magnitude. Kept off the heap:
    // every answer with a price passes through here.
    char buffer[40];
    // 1234.5 gives "1.2345e+03", from which the steps below take the digits "12345" and the
    // exponent 3.
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));
    const bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    const size_t e_pos = sci.find('e');
    char digit_buffer[24];
    size_t digit_count = 0;
    for (char c : sci.substr(0, e_pos)) {
        if (c != '.') digit_buffer[digit_count++] = c;
    }
    int exponent = 0;
    std::string_view exponent_text = sci.substr(e_pos + 1);
    // from_chars accepts a minus sign but no plus: with "+03" it would fail and leave the exponent
    // at 0.
    if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    while (digit_count > 1 && digit_buffer[digit_count - 1] == '0') --digit_count;
    const std::string_view digits(digit_buffer, digit_count);

    if (negative) out += '-';
    const double magnitude = std::fabs(value);
    // Zero is named separately because it lies below 1e-5 but still belongs to the plain form. The
    // sign is already out, so -0.0 becomes "-0.0".
    if (magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e16)) {
        const int point = exponent + 1;  // digits before the decimal point
        if (magnitude == 0.0) {
            out += "0.0";
        } else if (point <= 0) {
            // 0.00012 has the digits "12" and the exponent -4, so `point` is -3 and three zeros go
            // between "0." and the digits.
            out += "0.";
            out.append(static_cast<size_t>(-point), '0');
            out += digits;
        } else if (static_cast<size_t>(point) >= digits.size()) {
            // 1500 has the digits "15" and `point` 4, so two zeros fill up to the decimal point:
            // "1500.0".
            out += digits;
            out.append(static_cast<size_t>(point) - digits.size(), '0');
            out += ".0";
        } else {
            // The point falls inside the digits: "12345" with `point` 4 becomes "1234.5".
            out += digits.substr(0, static_cast<size_t>(point));
            out += '.';
            out += digits.substr(static_cast<size_t>(point));
        }
        return;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    // The exponent is written without padding, so 1.5e-7 comes out as "1.5e-7", not "1.5e-07".
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
}

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char k_hex[] = "0123456789abcdef";
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        // Plain characters go out in one run.
        size_t run = i;
        while (run < text.size()) {
            // The cast matters where char is signed: bytes from 0x80 up would be negative and
            // count as control characters.
            const auto c = static_cast<unsigned char>(text[run]);
            if (c >= 0x80 || c < 0x20 || c == '"' || c == '\\') break;
            ++run;
        }
        out.append(text, i, run - i);
        i = run;
        if (i == text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t length = utf8_sequence_length(text, i);
            if (length == 0) {
                // Just one byte is consumed, so a valid character right behind it is still found.
                // Each byte that yields length 0 gets its own replacement character.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += "\\u00";
                out += k_hex[c >> 4];
                out += k_hex[c & 0xF];
        }
        ++i;
    }
    out += '"';
}

std::string write_json(const json& value) {
    std::string out;
    append_value(out, value);
    return out;
}

std::string write_json(const ordered_json& value) {
    std::string out;
    append_value(out, value);
    return out;
}

}  // namespace tillora
