#pragma once
// The report data of one business day or an inclusive range of days: one list per kind of
// activity and the settings row, the object that the report files are written from. The report
// commands gather it here; a LAN server answers the same object to its client terminals.
//
// Each gathering runs all its statements on one pooled connection inside one read transaction,
// so that a sale or return written meanwhile shows in every section or in none. The first failing
// statement ends the gathering with the database layer's error; nothing is written.
//
// ReportData is an ordered_json whose objects are built with their keys in ascending byte order,
// so its text is the value form; it keeps a month of a busy shop in half the memory of a json
// tree. The keys: itemsAdded, customersAdded, production, sales, cash, orders, returns (lists of
// the rows of db/records/report_records.h), figures (the period's money figures,
// services/reports/book_figures.h) and settings (the settings row without its PIN hash; an empty
// object without the row).

#include <functional>
#include <string>
#include <string_view>

#include "db/pool.h"
#include "util/json_writer.h"

namespace tillora {

using ReportData = ordered_json;

// Throws CommandError("Invalid date: {text} (expected YYYY-MM-DD)") unless the text is a real
// calendar date written YYYY-MM-DD, before anything is read or written with it.
void require_report_date(std::string_view text);

// The sections and their order are those of services/reports/report_sections.h. Dates are
// checked first.
ReportData gather_day_report(db::DbPool& pool, std::string_view date);
ReportData gather_range_report(db::DbPool& pool, std::string_view start, std::string_view end);

// The same report data as their JSON text (the value's dump), written a row at a time: a year's
// text without the several times larger value tree, as a LAN server answers it.
std::string gather_day_report_text(db::DbPool& pool, std::string_view date);
std::string gather_range_report_text(db::DbPool& pool, std::string_view start,
                                     std::string_view end);

// Takes the next part of a text that is written a part at a time.
using ReportTextWrite = std::function<void(std::string_view part)>;

// Throws CommandError("Unknown report piece: {piece}") unless the piece is one that
// write_range_piece writes.
void require_report_piece(std::string_view piece);

// One piece of a range's report data, for a client terminal that draws a range one list at a time
// instead of holding it whole: a list's key ("sales", ...) writes that list as a JSON array, in
// parts of some hundred rows as they are read, "settings" the settings object, "figures" the
// figures object, and "counts" an object of the row counts under the lists' keys plus "cashIn" and
// "cashOut" (the entries typed exactly "IN" and "OUT"). Dates and the piece are checked first;
// a read that fails part-way throws after the parts so far were written.
void write_range_piece(db::DbPool& pool, std::string_view start, std::string_view end,
                       std::string_view piece, const ReportTextWrite& write);

}  // namespace tillora
