/*
 * Writes customer rows from one column list cut in two ways. The seeder's insert uses the full
 * list and names the status, while the form's insert and the update use its first three columns
 * and so never write a status. Toggling and deleting are plain statements on the id.
 */
#include "db/writes/customer_writes.h"

#include "db/query.h"
#include "db/records/customer_records.h"
#include "db/writes/row_columns.h"

namespace tillora::db {
namespace {

// Borrows its texts, so it must not outlive the caller's strings; the functions here build it
// inside the call that uses it.
struct CustomerRow {
    std::string_view name;
    std::optional<std::string_view> phone;
    std::optional<std::string_view> address;
    std::string_view status = "active";
};

// The seeder names the status; the customer forms leave it to the column's default.
constexpr auto k_seeded_customer_columns =
    row_columns("customers", column(&Customer::name, &CustomerRow::name),
                column(&Customer::phone, &CustomerRow::phone),
                column(&Customer::address, &CustomerRow::address),
                column(&Customer::status, &CustomerRow::status));
// Counted by position: name, phone and address must stay the first three. With status among them,
// an update would set an inactive customer back to "active", the default of CustomerRow.
constexpr auto k_customer_columns = first_columns<3>(k_seeded_customer_columns);

}  // namespace

// A skipped insert changes 0 rows, which answers false.
bool insert_customer_if_new(Connection& connection, std::string_view name, std::string_view phone,
                            std::optional<std::string_view> address) {
    return insert_row(connection, k_seeded_customer_columns, CustomerRow{name, phone, address},
                      OnConflict::ignore) > 0;
}

// The id belongs to the connection's latest insert, so no other insert may come between these two
// lines.
std::int64_t insert_customer(Connection& connection, std::string_view name,
                             std::optional<std::string_view> phone,
                             std::optional<std::string_view> address) {
    insert_row(connection, k_customer_columns, CustomerRow{name, phone, address});
    return last_insert_id(connection);
}

bool update_customer(Connection& connection, std::int64_t id, std::string_view name,
                     std::optional<std::string_view> phone,
                     std::optional<std::string_view> address) {
    return update_row(connection, k_customer_columns, CustomerRow{name, phone, address},
                      "updated_at = CURRENT_TIMESTAMP", "id", id) > 0;
}

// The CASE tests for 'active' alone, so any other status, NULL included, becomes 'active'.
void toggle_customer_status(Connection& connection, std::int64_t id) {
    execute(connection,
            "UPDATE customers SET status = CASE WHEN status = 'active' THEN 'inactive' ELSE "
            "'active' END, "
            "updated_at = CURRENT_TIMESTAMP WHERE id = ?1",
            {id});
}

void delete_customer(Connection& connection, std::int64_t id) {
    execute(connection, "DELETE FROM customers WHERE id = ?1", {id});
}

}  // namespace tillora::db
