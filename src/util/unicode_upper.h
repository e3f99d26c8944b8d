#pragma once
// Full Unicode upper-casing of a UTF-8 text, without the locale's special rules ("ß" becomes
// "SS", "é" becomes "É"). Malformed bytes come out as U+FFFD.

#include <string>
#include <string_view>

namespace tillora {

std::string unicode_upper(std::string_view text);

}  // namespace tillora
