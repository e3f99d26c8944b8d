#pragma once
// The result-column names of one running statement, for the row reader's lookups by name. SQLite
// takes the connection's lock for each name it gives, so the names are read from it once, at the
// first lookup, and a lookup starts just after the column found last: readers mostly take the
// columns in the order they are selected, so a row's fields are found in one comparison each.

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tillora::db {

class ColumnNames {
  public:
    explicit ColumnNames(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ColumnNames(const ColumnNames&) = delete;
    ColumnNames& operator=(const ColumnNames&) = delete;

    // The first column with exactly this name; nothing when there is none.
    std::optional<int> find(std::string_view name) const;

  private:
    struct Column {
        std::string name;
        bool first_of_its_name;  // an earlier column of the same name is the one found
    };

    void read_names() const;

    sqlite3_stmt* m_stmt;
    mutable std::vector<Column> m_columns;
    mutable bool m_read = false;
    mutable size_t m_next = 0;  // where the next lookup starts
};

}  // namespace tillora::db
