/*
 * Scans HTML text for the page rule of a roll and converts a content height from pixels to paper
 * millimetres. The scan is a plain text search, not a CSS parser: each helper consumes a prefix of
 * a view, and a form it does not know means no roll width.
 */
#include "services/printing/print_paper.h"

#include <cctype>
#include <charconv>

namespace tillora {
namespace {

constexpr double k_min_width_mm = 20;
constexpr double k_max_width_mm = 400;
// 96 CSS pixels make one inch of 25.4 mm.
constexpr double k_mm_per_px = 25.4 / 96;
constexpr double k_print_growth = 1.12;
constexpr double k_unknown_height_mm = 297;

void skip_space(std::string_view& text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
}

bool take(std::string_view& text, std::string_view word) {
    if (!text.starts_with(word)) return false;
    text.remove_prefix(word.size());
    return true;
}

// The width of one rule's declarations ("size: 80mm auto; margin: 0").
std::optional<double> size_width(std::string_view declarations) {
    // For " size: 80mm auto; margin: 0; " the match follows a space, 80 is parsed, "mm" and "auto"
    // are taken, and the ';' ends the value: 80.
    for (size_t at = declarations.find("size"); at != std::string_view::npos;
         at = declarations.find("size", at + 1)) {
        // Only the property itself, not "font-size".
        if (at > 0 && !std::isspace(static_cast<unsigned char>(declarations[at - 1])) &&
            declarations[at - 1] != ';') {
            continue;
        }
        std::string_view rest = declarations.substr(at + 4);
        skip_space(rest);
        if (!take(rest, ":")) continue;
        skip_space(rest);
        double width = 0;
        // from_chars() ignores the locale, so the decimal point is a dot everywhere.
        const auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), width);
        if (parsed.ec != std::errc()) return std::nullopt;
        rest.remove_prefix(static_cast<size_t>(parsed.ptr - rest.data()));
        if (!take(rest, "mm")) return std::nullopt;
        skip_space(rest);
        if (take(rest, "auto")) skip_space(rest);
        // A second length, as in "80mm 200mm", leaves text here and is no roll.
        if (!rest.empty() && rest.front() != ';') return std::nullopt;
        if (width < k_min_width_mm || width > k_max_width_mm) return std::nullopt;
        return width;
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> roll_paper_width_mm(std::string_view html) {
    for (size_t at = html.find("@page"); at != std::string_view::npos;
         at = html.find("@page", at + 1)) {
        std::string_view rest = html.substr(at + 5);
        skip_space(rest);
        // Rules with a selector, such as "@page :first", are passed over.
        if (!take(rest, "{")) continue;
        const size_t end = rest.find('}');
        // With no '}' left, no later rule could be closed either.
        if (end == std::string_view::npos) return std::nullopt;
        if (auto width = size_width(rest.substr(0, end))) return width;
    }
    return std::nullopt;
}

double roll_paper_height_mm(double content_px) {
    // Written as a negation so that NaN takes this branch along with zero and negatives.
    if (!(content_px > 0)) return k_unknown_height_mm;
    // 1000 px give about 264.6 mm, and 296.3 mm with the growth.
    return content_px * k_mm_per_px * k_print_growth;
}

}  // namespace tillora
