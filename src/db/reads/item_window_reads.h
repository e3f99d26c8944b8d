#pragma once
// One window of the product list, for the pages that draw only the rows in view and for a
// client terminal that asks its server for them: the rows from `offset` on, in the order asked,
// with the number of products that pass the filters, read in one snapshot so that they agree; and
// the catalogue's counts that the products page shows over them. The rows are those of
// items_sql(), every column as the product list gives it. Each sort has an index (see migrations),
// so a window is read without reading the products before or after it, except the stock sorts,
// whose figure lives in another table.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/records/record.h"

namespace tillora::db {

enum class SortDirection { ascending, descending };

// The sort keys of a window, each a fixed ORDER BY: "" is the product list's own order (category
// then name, byte by byte); the column sorts compare texts with ASCII letters in either case, as
// the pages' tables do, and break ties by id, so that consecutive windows neither repeat nor skip a
// product.
bool is_item_window_sort(std::string_view key);

struct ItemWindowQuery {
    // Matched anywhere in the name, the barcode or the category, ASCII letters in either case; "%"
    // and "_" are plain characters. Empty: every product.
    std::string search;
    std::string category;     // exact; empty: every category
    std::string status;       // "active" or "inactive"; empty: both
    std::string stock_level;  // a name of db/stock_bands.h; empty: any
    std::string sort;         // a key that is_item_window_sort() accepts
    SortDirection direction = SortDirection::ascending;
    std::int64_t offset = 0;
    std::int64_t limit = 0;
};

// {"total": products passing the filters, "items": the window's rows}.
// Precondition: the sort key and the stock level are known, offset >= 0 and limit >= 0.
json read_item_window(Connection& connection, const ItemWindowQuery& query);

// {"items": every product, "active": the active products}.
json read_catalogue_counts(Connection& connection);

}  // namespace tillora::db
