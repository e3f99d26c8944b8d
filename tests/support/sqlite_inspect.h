#pragma once
// Read-only views of a database's shape and content for the schema and upgrade tests: each value
// is rendered with its storage class so that 0, 0.0, '0' and NULL stay apart.

#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "db/row.h"

namespace tillora::testing {

// "i:5", "r:0.5", "t:text", "b:<n bytes>" or "null".
std::string render_value(const db::Row& row, int index);

// Every row of `sql`, each as its rendered values joined by " | ".
std::vector<std::string> rows_of(db::DbPool& pool, std::string_view sql);

// The one rendered value of a single-row, single-column query.
std::string value_of(db::DbPool& pool, std::string_view sql);

// The table's columns as "name TYPE notnull=N default=D pk=N" (D is the default's text, or none).
std::vector<std::string> columns_of(db::DbPool& pool, std::string_view table);

// Names of the user tables in creation order.
std::vector<std::string> tables_of(db::DbPool& pool);

// Every schema object and every row of every table, sqlite_sequence included.
std::vector<std::string> full_dump(db::DbPool& pool);

}  // namespace tillora::testing
