#pragma once
// The codes of the languages the program offers, in the order the language picker lists them; a
// stored language is one of these, and the refusal of any other code names them in this order.

#include <array>
#include <string_view>

namespace tillora {

inline constexpr std::array<std::string_view, 10> k_languages = {"en", "ur", "hi", "es", "de",
                                                                 "ar", "fr", "tr", "ru", "it"};

}  // namespace tillora
