#pragma once
// The program's own page origin and the addresses the shell hands to the user's default programs.

#include <string_view>

namespace tillora::shell {

inline constexpr std::string_view k_page_scheme = "tillora";
// Every page of the program lies under this prefix; its origin is tillora://app.
inline constexpr std::string_view k_page_prefix = "tillora://app/";
inline constexpr std::string_view k_main_page = "tillora://app/index.html";

inline bool is_own_page(std::string_view uri) { return uri.starts_with(k_page_prefix); }

// The kinds of address that a link may open outside the program.
inline bool is_external_address(std::string_view uri) {
    for (std::string_view scheme : {"http://", "https://", "mailto:", "tel:"}) {
        if (uri.starts_with(scheme)) return true;
    }
    return false;
}

}  // namespace tillora::shell
