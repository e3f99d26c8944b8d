#include "util/number_text.h"

#include <fmt/format.h>

#include <cmath>

namespace tillora {
namespace {

// The value correctly rounded to PLACES decimals (ties to even on the exact binary value).
std::string rounded_text(double value, int places) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string text = fmt::format("{:.{}f}", value, places);
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        const size_t last = text.find_last_not_of('0');
        text.erase(last == point ? point : last + 1);
    }
    if (text == "-0") text.erase(0, 1);
    return text;
}

}  // namespace

std::string number_text(double value) { return rounded_text(value, 6); }

std::string quantity_text(double value) { return rounded_text(value, 3); }

}  // namespace tillora
