#include "db/writes/cash_writes.h"

#include "db/query.h"
#include "db/writes/stored_amounts.h"

namespace tillora::db {

std::int64_t insert_cash_flow(Connection& connection, std::string_view date, std::string_view type,
                              std::optional<std::string_view> category, double amount,
                              std::optional<std::string_view> description) {
    require_storable({amount});
    execute(connection, "INSERT INTO cash_flow (date, type, category, amount, description) VALUES (?1, ?2, ?3, ?4, ?5)",
            {date, type, category, amount, description});
    return last_insert_id(connection);
}

bool update_cash_flow(Connection& connection, std::int64_t id, std::string_view date, std::string_view type,
                      std::optional<std::string_view> category, double amount,
                      std::optional<std::string_view> description) {
    require_storable({amount});
    return execute(connection,
                   "UPDATE cash_flow SET date = ?1, type = ?2, category = ?3, amount = ?4, description = ?5, "
                   "updated_at = CURRENT_TIMESTAMP WHERE id = ?6",
                   {date, type, category, amount, description, id}) > 0;
}

void update_sale_cash_flow(Connection& connection, std::int64_t id, std::string_view date, double amount,
                           std::string_view description) {
    require_storable({amount});
    execute(connection,
            "UPDATE cash_flow SET date = ?1, amount = ?2, description = ?3, updated_at = CURRENT_TIMESTAMP "
            "WHERE id = ?4",
            {date, amount, description, id});
}

void delete_cash_flow(Connection& connection, std::int64_t id) {
    execute(connection, "DELETE FROM cash_flow WHERE id = ?1", {id});
}

}  // namespace tillora::db
