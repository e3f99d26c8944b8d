#pragma once
// The program's identity, shared by the desktop shell, set-up and the application commands.

#include <string_view>

namespace tillora {

inline constexpr std::string_view k_product_name = "Tillora Manager";
inline constexpr std::string_view k_app_version = "2.0.32";
// Names the per-user folders ($XDG_DATA_HOME/<identifier>, $XDG_CACHE_HOME/<identifier>).
inline constexpr std::string_view k_app_identifier = "com.tillora.manager";

}  // namespace tillora
