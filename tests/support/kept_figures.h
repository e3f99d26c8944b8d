#pragma once
// What a database of a release without the kept figures lacks: the cash book's totals and the
// low-stock rows, with their triggers. Run on a file of this release, the statements make it such
// a file, whose balance and low-stock count were read from every row.

#include <string>
#include <vector>

namespace tillora::testing {

inline const std::vector<std::string> k_without_kept_figures = {
    "DROP TRIGGER cash_book_totals_INSERT",
    "DROP TRIGGER cash_book_totals_UPDATE",
    "DROP TRIGGER cash_book_totals_DELETE",
    "DROP TABLE cash_book_totals",
    "DROP TRIGGER low_stock_rows_items_insert",
    "DROP TRIGGER low_stock_rows_items_update",
    "DROP TRIGGER low_stock_rows_items_delete",
    "DROP TRIGGER low_stock_rows_stock_insert",
    "DROP TRIGGER low_stock_rows_stock_update",
    "DROP TRIGGER low_stock_rows_stock_delete",
    "DROP TABLE low_stock_rows",
};

}  // namespace tillora::testing
