#pragma once
// The stock page's figures over every active product, for the terminal's inventory command and
// the LAN server's stock route alike, so that a client terminal shows its server's figures. A
// product's stock is its stock row's quantity (0 without one) and its threshold 0 when it has
// none; the stock levels are those of the product windows' filter (item_window_reads.h).

#include "db/connection.h"
#include "db/records/record.h"

namespace tillora::db {

// {"items": active products, "ok", "low", "out": how many are at each stock level, "value": the
// sum of each product's stock at its cost price, each rounded to the cent, "categories": the
// categories of active products, byte by byte}.
json read_stock_figures(Connection& connection);

}  // namespace tillora::db
