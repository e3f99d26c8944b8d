#pragma once
// Percent-encoding of one URL path segment or query value: every byte outside RFC 3986's unreserved
// set (A-Z a-z 0-9 - . _ ~) becomes %XX with upper-case hex digits, so a text can never leave the
// segment or value it was put in. Decimal ids and YYYY-MM-DD dates come out unchanged.

#include <optional>
#include <string>
#include <string_view>

namespace tillora {

std::string percent_encode(std::string_view text);

enum class PlusSign { literal, space };

// The decoded bytes of a path segment or (with PlusSign::space) a form-encoded query part; nothing
// when a "%" is not followed by two hexadecimal digits or the result is not valid UTF-8.
std::optional<std::string> percent_decode(std::string_view text, PlusSign plus = PlusSign::literal);

}  // namespace tillora
