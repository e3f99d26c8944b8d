#pragma once
// Percent-encoding of one URL path segment or query value: every byte outside RFC 3986's unreserved
// set (A-Z a-z 0-9 - . _ ~) becomes %XX with upper-case hex digits, so a text can never leave the
// segment or value it was put in. Decimal ids and YYYY-MM-DD dates come out unchanged.

#include <string>
#include <string_view>

namespace tillora {

std::string percent_encode(std::string_view text);

}  // namespace tillora
