#pragma once
// Settings, PIN and report records. The settings row becomes an object column by
// column (whatever columns it has, without `pin_hash`); a `Pin` is read by name and a
// `ReportEntry` by position, both declared once in record_fields. All are answered in the value
// form (sorted keys).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/records/record.h"
#include "db/row.h"

namespace tillora::db {

// One PIN user without its digest.
struct Pin {
    std::int64_t id = 0;
    std::string name;
    std::int64_t is_admin = 0;
    std::int64_t active = 0;
    std::optional<std::int64_t> created_by;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};

template <>
inline constexpr auto record_fields<Pin> = std::make_tuple(
    field("id", &Pin::id), field("name", &Pin::name), field("is_admin", &Pin::is_admin),
    field("active", &Pin::active), field("created_by", &Pin::created_by),
    field("created_at", &Pin::created_at), field("updated_at", &Pin::updated_at));

// One row of the report history, read by position: `id`, `date`, `file_path`,
// `uploaded_to_drive`, `created_at`.
struct ReportEntry {
    std::int64_t id = 0;
    std::string date;
    std::string file_path;
    std::int64_t uploaded_to_drive = 0;
    std::optional<std::string> created_at;
};

template <>
inline constexpr auto record_fields<ReportEntry> =
    std::make_tuple(field("id", &ReportEntry::id), field("date", &ReportEntry::date),
                    field("file_path", &ReportEntry::file_path),
                    field("uploaded_to_drive", &ReportEntry::uploaded_to_drive),
                    field("created_at", &ReportEntry::created_at));

// The settings row as one object: every column under its own name except `pin_hash`, each value
// as stored (INTEGER as an integer, REAL as a real, TEXT as a string, NULL and BLOB as null).
// Never fails.
json settings_row_to_json(const Row& row);

// The settings row read as settings_row_to_json gives it, or the empty object without the row.
json read_settings_object(Connection& connection);

// The business name that receipts and reports show: `business_name` when it holds a text (an
// empty text included), else `bakery_name` when it holds a text, else "My Business".
std::string business_name_of(const json& settings);

inline Pin pin_from_row(const Row& row) { return record_from_row<Pin>(row); }
inline json pin_to_json(const Pin& pin) { return record_to_json(pin); }
// A `Pin` object read straight from a row (the seven fields by name).
inline json pin_row_to_json(const Row& row) { return pin_to_json(pin_from_row(row)); }
// The answer of `pins_get_by_id`: the `Pin` object with `permissions`, the allowed names in the
// given order (an empty array without any).
json pin_with_permissions_to_json(const Pin& pin, const std::vector<std::string>& permissions);

inline ReportEntry report_entry_from_row(const Row& row) {
    return record_from_row_at<ReportEntry>(row);
}
inline json report_entry_to_json(const ReportEntry& entry) { return record_to_json(entry); }

}  // namespace tillora::db
