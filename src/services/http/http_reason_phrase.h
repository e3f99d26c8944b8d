#pragma once
// The standard reason phrase of an HTTP status code ("Not Found" for 404), or
// "<unknown status code>" for a code without one.

#include <string_view>

namespace tillora {

std::string_view http_reason_phrase(long status);

}  // namespace tillora
