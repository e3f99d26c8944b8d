#pragma once
// Goods put into stock, for the production command and its LAN route alike: the entry that
// records them, costed at the unit cost the person entered for that stock when one was sent, else
// at the product's own cost price, and the product's stock raised by the quantity. The cost is the
// quantity times the unit cost, stored at the cent (util/cents.h).

#include <cstdint>
#include <optional>

#include "db/connection.h"
#include "db/writes/production_writes.h"
#include "util/json_writer.h"

namespace tillora {

// The "unit_cost" of a stock entry's JSON: nothing when the key is absent, null or holds no
// number, so that such an entry is costed at the product's cost price. A negative unit cost is
// refused with InputRefusal "Unit cost must not be negative".
std::optional<double> sent_unit_cost(const json& entry);

// `quantity` x (`unit_cost`, or `cost_price` when there is none), rounded to the cent.
double stock_cost(double quantity, std::optional<double> unit_cost, double cost_price);

struct BookedStock {
    std::int64_t id = 0;
    double total_cost = 0.0;
};

// Writes `entry` (its total cost worked by stock_cost) and raises the product's stock by its
// quantity. The caller holds the transaction and has checked the entry as its caller requires.
BookedStock book_stock(db::Connection& connection, db::ProductionRow entry,
                       std::optional<double> unit_cost, double cost_price);

}  // namespace tillora
