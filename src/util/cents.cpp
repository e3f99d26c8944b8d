#include "util/cents.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tillora {

double round_to_places(double value, int places) {
    if (!std::isfinite(value)) return value;
    // The shortest fixed form of the smallest double has 326 characters.
    char text[400];
    const auto written =
        std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
    std::string digits(text, written.ptr);
    const size_t point = digits.find('.');
    if (point == std::string::npos || digits.size() - point - 1 <= static_cast<size_t>(places))
        return value;
    // Away from zero past a half; at an exact half, up for a gain and toward zero for a loss, so
    // a half always goes toward +infinity, as the pages' Math.round does.
    const size_t next = point + 1 + places;
    const bool exact_half =
        digits[next] == '5' && digits.find_first_not_of('0', next + 1) == std::string::npos;
    const bool up = exact_half ? !std::signbit(value) : digits[next] >= '5';
    digits.resize(places > 0 ? point + 1 + places : point);
    if (up) {
        size_t at = digits.size();
        while (at > 0) {
            char& digit = digits[--at];
            if (digit == '.') continue;
            if (digit != '9') {
                ++digit;
                break;
            }
            digit = '0';
            if (at == 0) digits.insert(digits.begin(), '1');
        }
    }
    double rounded = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
    if (rounded == 0.0) return 0.0;
    return std::signbit(value) ? -rounded : rounded;
}

double round_to_cents(double value) { return round_to_places(value, 2); }

double round_quantity(double value) { return round_to_places(value, 3); }

}  // namespace tillora
