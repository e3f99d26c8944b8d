#pragma once
// The catalogue of a large shop for the benches: products 1..count with prices, a barcode each and
// a stock row each.

#include <string>

#include "db/query.h"

namespace tillora::bench {

inline std::string barcode_of(int i) { return std::to_string(4'000'000 + i); }

// Writes the products in one transaction.
inline void seed_products(db::DbPool& pool, int count) {
    auto connection = pool.acquire();
    db::Transaction transaction(*connection);
    for (int i = 1; i <= count; ++i) {
        db::execute(*connection,
                    "INSERT INTO items (name, category, cost_price, selling_price, barcode) "
                    "VALUES (?1, ?2, ?3, ?4, ?5)",
                    {"Product " + std::to_string(i), "Category " + std::to_string(i % 20), i * 0.75,
                     i * 1.25, barcode_of(i)});
        db::execute(*connection, "INSERT INTO stock (item_id, current_quantity) VALUES (?1, ?2)",
                    {db::last_insert_id(*connection), i % 50 + 0.5});
    }
    transaction.commit();
}

}  // namespace tillora::bench
