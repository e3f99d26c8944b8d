/*
 * Supplies the fixed SQL texts about categories, each built on its first call and returned by
 * reference for callers to bind and run.
 */
#include "db/reads/category_reads.h"

namespace tillora::db {

const std::string& categories_sql() {
    static const std::string sql = "SELECT * FROM categories ORDER BY name";
    return sql;
}

const std::string& category_name_sql() {
    static const std::string sql = "SELECT name FROM categories WHERE id = ?1";
    return sql;
}

const std::string& category_item_count_sql() {
    // An id without a category makes the subquery NULL, which equals no item's category, so the
    // count is 0.
    static const std::string sql =
        "SELECT COUNT(*) as count FROM items WHERE category = (SELECT name FROM categories WHERE "
        "id = ?1)";
    return sql;
}

}  // namespace tillora::db
