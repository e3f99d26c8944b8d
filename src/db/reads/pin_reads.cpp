/*
 * Builds the fixed statements over the pins table from two helpers, one for user rows and one for
 * counts, each finished by a tail.
 */
#include "db/reads/pin_reads.h"

#include <string_view>

namespace tillora::db {
namespace {

// The columns are named one by one, so a column added to pins stays out of the answers until it is
// listed here.
std::string users(std::string_view tail) {
    return "SELECT id, name, is_admin, active, created_by, created_at, updated_at FROM pins " +
           std::string(tail);
}

// WHERE must bring its own leading space; an empty text counts the whole table.
std::string count(std::string_view where) {
    return "SELECT COUNT(*) as count FROM pins" + std::string(where);
}

}  // namespace

const std::string& pins_sql() {
    static const std::string sql = users("ORDER BY is_admin DESC, created_at ASC");
    return sql;
}

const std::string& pin_sql() {
    static const std::string sql = users("WHERE id = ?1");
    return sql;
}

const std::string& pin_id_sql() {
    static const std::string sql = "SELECT id FROM pins WHERE id = ?1";
    return sql;
}

const std::string& active_pin_count_sql() {
    static const std::string sql = count(" WHERE active = 1");
    return sql;
}

const std::string& active_admin_count_sql() {
    static const std::string sql = count(" WHERE is_admin = 1 AND active = 1");
    return sql;
}

const std::string& pin_count_sql() {
    static const std::string sql = count("");
    return sql;
}

}  // namespace tillora::db
