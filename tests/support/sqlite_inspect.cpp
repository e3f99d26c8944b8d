/*
 * Turns query results and schema into strings that tests can compare. render_value prefixes a
 * value with its storage class, rows_of joins the values of a row, and full_dump builds on rows_of
 * to list the schema and then the rows of each table. The query functions acquire a connection
 * from the pool for themselves, so a caller passes the pool and need not hold a connection.
 */
#include "support/sqlite_inspect.h"

#include <fmt/format.h>

#include "db/query.h"

namespace tillora::testing {

std::string render_value(const db::Row& row, int index) {
    // The storage class belongs to the value and not to the column's declared type, so the integer
    // 5 reads i:5 and the text '5' reads t:5. The dereferences below rely on this choice: a NULL
    // goes to the default branch, where no optional is read.
    switch (row.storage_class(index)) {
        case SQLITE_INTEGER:
            return fmt::format("i:{}", *row.read_integer(index, "value"));
        case SQLITE_FLOAT:
            return fmt::format("r:{}", *row.read_real(index, "value"));
        case SQLITE_TEXT:
            return "t:" + *row.read_text(index, "value");
        case SQLITE_BLOB:
            return "b:blob";
        default:
            return "null";
    }
}

std::vector<std::string> rows_of(db::DbPool& pool, std::string_view sql) {
    auto connection = pool.acquire();
    return db::fetch_all(*connection, sql, {}, [](const db::Row& row) {
        std::string line;
        for (int i = 0; i < row.column_count(); ++i) {
            if (i > 0) line += " | ";
            line += render_value(row, i);
        }
        return line;
    });
}

std::string value_of(db::DbPool& pool, std::string_view sql) {
    auto connection = pool.acquire();
    return db::fetch_one(*connection, sql, {},
                         [](const db::Row& row) { return render_value(row, 0); });
}

std::vector<std::string> columns_of(db::DbPool& pool, std::string_view table) {
    auto connection = pool.acquire();
    return db::fetch_all(
        *connection,
        "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) "
        "ORDER BY cid",
        {table}, [](const db::Row& row) {
            return fmt::format("{} {} notnull={} default={} pk={}", row.text("name"),
                               row.text("type"), row.integer("notnull"),
                               row.opt_text("dflt_value").value_or("none"), row.integer("pk"));
        });
}

std::vector<std::string> tables_of(db::DbPool& pool) {
    auto connection = pool.acquire();
    return db::fetch_all(*connection,
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                         "'sqlite_%' ORDER BY rowid",
                         {}, [](const db::Row& row) { return row.text("name"); });
}

std::vector<std::string> full_dump(db::DbPool& pool) {
    std::vector<std::string> dump =
        rows_of(pool, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid");
    std::vector<std::string> tables;
    {
        // This scope ends before rows_of acquires a connection of its own below, so the dump does
        // not hold two at once.
        auto connection = pool.acquire();
        tables = db::fetch_all(*connection,
                               "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid",
                               {}, [](const db::Row& row) { return row.text("name"); });
    }
    for (const std::string& table : tables) {
        dump.push_back("table " + table);
        // Put-back data keeps its rows but not its change counters' numbers (change_counters.h).
        const char* columns = table == "change_counters" ? "id, name" : "*";
        // The rowid order makes two dumps comparable line by line. It also means that each table
        // must have a rowid: the query fails on a WITHOUT ROWID table.
        const auto rows =
            rows_of(pool, fmt::format("SELECT {} FROM \"{}\" ORDER BY rowid", columns, table));
        dump.insert(dump.end(), rows.begin(), rows.end());
    }
    return dump;
}

}  // namespace tillora::testing
