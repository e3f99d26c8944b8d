#pragma once
// The production family's reads, each written once for the terminal's production commands and
// the LAN server's production routes, so that a till and the server answer from the same
// statement: the entries of a date and of a range with their product, and one stored entry that
// an edit or a removal moves the stock back by.
//
// A list is shared as its statement: the commands read its rows into their typed records, the
// routes answer them as read, every column as stored. An entry whose product is gone is left out.

#include <string>

namespace tillora::db {

// The entries of the date ?1 (`ProductionEntry` columns), newest created first.
const std::string& production_entries_on_sql();

// The entries dated from ?1 to ?2 (`ProductionEntry` columns), newest date first, then newest
// created.
const std::string& production_entries_between_sql();

// {item_id, quantity, notes} of the entry ?1.
const std::string& production_entry_sql();

}  // namespace tillora::db
