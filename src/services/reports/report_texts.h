#pragma once
// The texts a report shows for a row's values, the same in the workbook and the PDF.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/records/report_records.h"

namespace tillora {

// The text, or the fallback for no text.
std::string text_or(const db::OptText& text, std::string_view fallback = "");
// The same, upper-cased by the full Unicode mapping ("ß" becomes "SS").
std::string upper_text_or(const db::OptText& text, std::string_view fallback);
// "#42".
std::string report_id_text(std::int64_t id);
// "HH:MM" of an ISO timestamp ("2024-05-17T09:30:00"), which a page writes in local time and is
// shown as written, or of a database one ("2024-05-17 04:30:00"), stamped in UTC and shown in
// local time ("09:30" at UTC+5); empty for anything else.
std::string report_time_text(const db::OptText& timestamp);
// A column's header, with the currency in place of "{}".
std::string report_header_text(std::string_view header, std::string_view currency);

}  // namespace tillora
