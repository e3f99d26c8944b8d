#pragma once
// The unit of a sale line that names none. Only an absent unit gets the default; an empty text is
// the caller's choice and is kept.

#include <optional>
#include <string>

namespace tillora {

inline std::string default_unit_piece(const std::optional<std::string>& unit) {
    return unit ? *unit : "piece";
}

}  // namespace tillora
