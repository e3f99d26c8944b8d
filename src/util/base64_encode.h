#pragma once
// Standard base64 with "=" padding and no line breaks, as data URLs carry it.

#include <string>
#include <string_view>

namespace tillora {

std::string encode_base64(std::string_view bytes);

}  // namespace tillora
