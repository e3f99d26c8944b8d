/*
 * Formats amounts through fmt; the currency form builds on the plain one, so both treat non-finite
 * values and "-0.00" alike.
 */
#include "util/money_text.h"

#include <fmt/format.h>

#include <cmath>

namespace tillora {

std::string money_text(double value) {
    if (!std::isfinite(value)) value = 0;
    std::string text = fmt::format("{:.2f}", value);
    if (text == "-0.00") text.erase(0, 1);
    return text;
}

std::string money_text(std::string_view currency, double value) {
    return fmt::format("{} {}", currency, money_text(value));
}

}  // namespace tillora
