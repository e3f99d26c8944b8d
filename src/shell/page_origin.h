#pragma once
// The program's own page origin.

#include <string_view>

namespace tillora::shell {

inline constexpr std::string_view k_page_scheme = "tillora";
// Every page of the program lies under this prefix; its origin is tillora://app.
inline constexpr std::string_view k_page_prefix = "tillora://app/";
inline constexpr std::string_view k_main_page = "tillora://app/index.html";

}  // namespace tillora::shell
