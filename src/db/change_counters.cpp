/*
 * Keeps a version number for each counter in a table and lets triggers raise it whenever a row of
 * a covered table is inserted, updated or deleted. Preparation makes the table, then the counters'
 * rows, then the triggers, and can be repeated on a file that has them. Code that replaces the
 * data reads the numbers first and hands them back afterwards, so that they can be moved past both
 * sets.
 */
#include "db/change_counters.h"

#include <fmt/format.h>

#include <string_view>

#include "db/query.h"

namespace tillora::db {
namespace {

struct CountedTable {
    std::string_view table;
    std::string_view counter;
};

// Which counter each table's changes move. A product's list row carries its stock, and an order's
// its customer's name, so a page names every counter its rows read.
constexpr CountedTable k_counted_tables[] = {
    {"items", "catalogue"},     {"categories", "catalogue"}, {"stock", "stock"},
    {"production", "stock"},    {"orders", "orders"},        {"sales", "orders"},
    {"order_taxes", "orders"},  {"returns", "orders"},       {"return_items", "orders"},
    {"customers", "customers"},
};

// Has to hold each counter named in the list above: a trigger's UPDATE for a name without a row
// changes nothing and reports no error.
constexpr std::string_view k_counters[] = {"catalogue", "customers", "orders", "stock"};

constexpr std::string_view k_events[] = {"INSERT", "UPDATE", "DELETE"};

constexpr std::string_view k_create_table =
    R"(CREATE TABLE IF NOT EXISTS change_counters (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    version INTEGER NOT NULL DEFAULT 0
))";

}  // namespace

void prepare_change_counters(DbPool& pool) {
    auto connection = pool.acquire();
    Transaction transaction(*connection);
    execute(*connection, k_create_table);
    for (std::string_view counter : k_counters) {
        // Not INSERT OR IGNORE: an ignored row would still use up a number of the sequence.
        execute(*connection,
                "INSERT INTO change_counters (name) SELECT ?1 WHERE NOT EXISTS (SELECT 1 FROM "
                "change_counters WHERE name = ?1)",
                {counter});
    }
    for (const CountedTable& counted : k_counted_tables) {
        for (std::string_view event : k_events) {
            // Trigger text takes no bound parameters, so the constants are spliced in, giving
            // names such as count_stock_INSERT. IF NOT EXISTS looks at the name alone: a new body
            // under an old name would not reach a file that has the trigger. The triggers run per
            // row, so an UPDATE of three rows adds 3.
            execute(*connection,
                    fmt::format("CREATE TRIGGER IF NOT EXISTS count_{0}_{1} AFTER {1} ON {0} "
                                "BEGIN UPDATE change_counters SET version = version + 1 WHERE "
                                "name = '{2}'; END",
                                counted.table, event, counted.counter));
        }
    }
    transaction.commit();
}

json read_data_versions(Connection& connection) {
    json versions = json::object();
    for (const auto& [name, version] :
         fetch_all(connection, "SELECT name, version FROM change_counters", {}, [](const Row& row) {
             return std::pair{row.text("name"), row.integer("version")};
         })) {
        versions[name] = version;
    }
    return versions;
}

void move_counters_past(Connection& connection, const json& before) {
    Transaction transaction(connection);
    for (std::string_view counter : k_counters) {
        const auto seen = before.find(std::string(counter));
        // With 7 stored and 12 seen before, the counter becomes 13, and the same with 12 stored
        // and 7 seen. One missing from `before` counts as 0 there and moves on from its stored
        // number.
        execute(connection,
                "UPDATE change_counters SET version = MAX(version, ?2) + 1 WHERE name = ?1",
                {counter, seen == before.end() ? int64_t{0} : seen->get<int64_t>()});
    }
    transaction.commit();
}

}  // namespace tillora::db
