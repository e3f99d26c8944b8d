/*
 * Finds a result column by name in a copy of the statement's column names, searching in a circle
 * from just past the last hit.
 */
#include "db/column_names.h"

#include <algorithm>

namespace tillora::db {

void ColumnNames::read_names() const {
    const int count = sqlite3_column_count(m_stmt);
    m_columns.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(m_stmt, i);
        std::string text = name ? name : "";
        const bool first = std::none_of(m_columns.begin(), m_columns.end(),
                                        [&](const Column& earlier) { return earlier.name == text; });
        // A null name, SQLite's answer when memory runs out, keeps its place so that later
        // positions stay right, but is not found.
        m_columns.push_back({std::move(text), first && name != nullptr});
    }
    m_read = true;
}

std::optional<int> ColumnNames::find(std::string_view name) const {
    if (!m_read) read_names();
    const size_t count = m_columns.size();
    for (size_t step = 0; step < count; ++step) {
        // With three columns and a start at 2 the order is 2, 0, 1. A later duplicate may come up
        // first, hence the flag tested below.
        const size_t at = (m_next + step) % count;
        const Column& column = m_columns[at];
        if (column.first_of_its_name && column.name == name) {
            m_next = (at + 1) % count;
            return static_cast<int>(at);
        }
    }
    return std::nullopt;
}

}  // namespace tillora::db
