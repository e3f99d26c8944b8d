/*
 * Turns the values of a row into the strings a report prints. The time text tries its readings in
 * a fixed order: the characters after a "T", then a UTC database stamp, then the characters after
 * a blank, and an empty text when none fits.
 */
#include "services/reports/report_texts.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "util/local_time_text.h"
#include "util/unicode_upper.h"
#include "util/utf8.h"

namespace tillora {

std::string text_or(const db::OptText& text, std::string_view fallback) {
    return text ? *text : std::string(fallback);
}

std::string upper_text_or(const db::OptText& text, std::string_view fallback) {
    return unicode_upper(text_or(text, fallback));
}

std::string report_id_text(std::int64_t id) { return fmt::format("#{}", id); }

std::string report_header_text(std::string_view header, std::string_view currency) {
    // The header is only known at run time, hence fmt::runtime; a malformed placeholder in it
    // throws here instead of failing the build.
    return fmt::format(fmt::runtime(header), currency);
}

std::string report_time_text(const db::OptText& timestamp) {
    if (!timestamp) return "";
    const std::string_view text = *timestamp;
    // The first five characters after the separator, when there are five.
    auto five_after = [&](size_t separator) -> std::optional<std::string> {
        // In "2024-05-17T09:30:00" the separator is at 10, so end runs from 11 to 16 and the cut
        // gives "09:30".
        size_t end = separator + 1;
        for (int characters = 0; characters < 5; ++characters) {
            if (end >= text.size()) return std::nullopt;
            // Steps by whole characters so that the cut does not split one, and by at least one
            // byte so that the scan moves on.
            end += std::max<size_t>(1, utf8_sequence_length(text, end));
        }
        // The last character may claim more bytes than the text has left.
        if (end > text.size()) return std::nullopt;
        return std::string(text.substr(separator + 1, end - separator - 1));
    };
    if (size_t t = text.find('T'); t != std::string::npos) {
        if (auto time = five_after(t)) return *time;
    }
    if (auto local = local_clock_of_utc_stamp(text)) return *local;
    const size_t space = text.find(' ');
    if (space != std::string::npos && utf8_character_count(text) >= 12) {
        if (auto time = five_after(space)) return *time;
    }
    return "";
}

}  // namespace tillora
