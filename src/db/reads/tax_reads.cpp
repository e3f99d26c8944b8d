/*
 * Supplies two fixed statements on the taxes table, each built on its first call and shared by
 * reference afterwards.
 */
#include "db/reads/tax_reads.h"

namespace tillora::db {

const std::string& taxes_sql() {
    static const std::string sql = "SELECT * FROM taxes ORDER BY sort_order ASC, id ASC";
    return sql;
}

const std::string& highest_tax_position_sql() {
    static const std::string sql = "SELECT MAX(sort_order) as max FROM taxes";
    return sql;
}

}  // namespace tillora::db
