#pragma once
// The sales family's reads, each written once for the terminal's sale commands and the LAN
// server's sale routes, so that a till and the server answer from the same statement: the sale
// rows of a date, of a range and by id (order lines and single sales alike), and the last id.
//
// A list is shared as its statement: the commands read its rows into their typed records, the
// routes answer them as read, every column as stored. Rows of one moment come newest id first.

#include <string>

namespace tillora::db {

// The sale rows of the date ?1 (`SaleEntry` columns), newest created first.
const std::string& sale_entries_on_sql();

// The sale rows dated from ?1 to ?2 (`SaleEntry` columns), newest date first, then newest created.
const std::string& sale_entries_between_sql();

// The sale row ?1 (`SaleEntry` columns).
const std::string& sale_entry_sql();

// The sale row ?1 with its item's current cost price (`SaleEntryDetail` columns).
const std::string& sale_entry_detail_sql();

// {last_id}: the highest sale row id, NULL without rows.
const std::string& last_sale_id_sql();

}  // namespace tillora::db
