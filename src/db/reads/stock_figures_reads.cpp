#include "db/reads/stock_figures_reads.h"

#include <cstdint>
#include <map>
#include <string>

#include "db/query.h"
#include "db/read_transaction.h"
#include "db/stock_bands.h"
#include "util/cents.h"

namespace tillora::db {
namespace {

// Each active product's level name, stock and cost price.
std::string levels_sql() {
    std::string level = "CASE";
    for (const StockBand& each : k_stock_bands) {
        level += " WHEN " + std::string(each.condition) + " THEN '" + std::string(each.name) + "'";
    }
    level += " END";
    return "SELECT " + level +
           ", COALESCE(s.current_quantity, 0.0), i.cost_price FROM items i LEFT JOIN stock s ON "
           "i.id = s.item_id WHERE i.status = 'active'";
}

// A stored number as the pages read one: anything but a number counts as 0.
double number_at(const Row& row, int index) {
    switch (row.storage_class(index)) {
        case SQLITE_FLOAT:
            return row.real_value(index);
        case SQLITE_INTEGER:
            return static_cast<double>(row.integer_at(index));
        default:
            return 0.0;
    }
}

}  // namespace

json read_stock_figures(Connection& connection) {
    static const std::string sql = levels_sql();
    ReadTransaction snapshot(connection);
    std::map<std::string, std::int64_t> counts;
    for (const StockBand& level : k_stock_bands) counts[std::string(level.name)] = 0;
    std::int64_t items = 0;
    double value = 0.0;
    Query rows(connection, sql);
    while (rows.step()) {
        const Row row = rows.row();
        ++items;
        if (auto level = row.opt_text_at(0)) ++counts[*level];
        value += round_to_cents(number_at(row, 1) * number_at(row, 2));
    }
    json categories = json::array();
    // Each category found by one step through the index of status and category, from the last
    // one found, rather than by reading every product.
    Query names(
        connection,
        "WITH RECURSIVE shelf(category) AS (SELECT MIN(category) FROM items WHERE status = "
        "'active' UNION ALL SELECT (SELECT MIN(category) FROM items WHERE status = 'active' "
        "AND category > shelf.category) FROM shelf WHERE shelf.category IS NOT NULL) SELECT "
        "category FROM shelf WHERE category IS NOT NULL");
    while (names.step()) categories.push_back(names.row().text_at(0));
    json figures = {{"items", items}, {"value", round_to_cents(value)}, {"categories", categories}};
    for (const auto& [name, count] : counts) figures[name] = count;
    return figures;
}

}  // namespace tillora::db
