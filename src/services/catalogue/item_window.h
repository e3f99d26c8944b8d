#pragma once
// The product list read a window at a time, for the items command and the LAN item route alike,
// so that a client terminal's page gets from its server exactly what a till's page gets from its
// own file. The request arrives as texts and numbers from outside; every one is checked against a
// fixed list or a bound before it reaches the read, and none ever becomes part of the SQL.

#include <cstdint>
#include <string>

#include "db/connection.h"
#include "db/records/record.h"

namespace tillora {

// The most rows one window may hold: a screenful with its margins, many times over.
inline constexpr std::int64_t k_max_item_window_rows = 500;

struct ItemWindowRequest {
    std::string search;
    std::string category;
    std::string status;       // "active", "inactive" or ""
    std::string stock_level;  // "out", "low", "ok" or "" (db/stock_bands.h)
    std::string sort;         // a key of db::is_item_window_sort()
    std::string direction;    // "asc" or "desc"
    std::int64_t offset = 0;
    std::int64_t limit = 0;
};

// The window's answer (db::read_item_window). Throws CommandError naming the first argument
// refused: an unknown status, stock level, sort or direction, a negative offset, a limit outside 1
// to k_max_item_window_rows.
json item_window(db::Connection& connection, const ItemWindowRequest& request);

}  // namespace tillora
