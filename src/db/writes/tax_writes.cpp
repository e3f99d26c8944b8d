/*
 * Adds, edits and deletes tax rows. Insert and edit fill the same TaxRow and differ in the column
 * list: the insert writes four columns, the edit a shortened list.
 */
#include "db/writes/tax_writes.h"

#include "db/query.h"
#include "db/records/catalogue_records.h"
#include "db/writes/row_columns.h"

namespace tillora::db {
namespace {

// An edit keeps the tax's place in the list: it writes the first three only.
struct TaxRow {
    std::string_view name;
    double rate = 0.0;
    std::int64_t enabled = 0;
    std::int64_t sort_order = 0;
};

constexpr auto k_tax_columns = row_columns(
    "taxes", column(&Tax::name, &TaxRow::name), column(&Tax::rate, &TaxRow::rate),
    column(&Tax::enabled, &TaxRow::enabled), column(&Tax::sort_order, &TaxRow::sort_order));
// Cuts by position, so sort_order has to stay last in k_tax_columns.
constexpr auto k_tax_edit_columns = first_columns<3>(k_tax_columns);

}  // namespace

std::int64_t insert_tax(Connection& connection, const TaxInput& tax, std::int64_t sort_order) {
    insert_row(connection, k_tax_columns, TaxRow{tax.name, tax.rate, tax.enabled, sort_order});
    return last_insert_id(connection);
}

void update_tax(Connection& connection, std::int64_t id, const TaxInput& tax) {
    // sort_order stays 0 in this row but is not written. The id is bound as ?4, after the three
    // values.
    update_row(connection, k_tax_edit_columns, TaxRow{tax.name, tax.rate, tax.enabled}, "", "id",
               id);
}

void delete_tax(Connection& connection, std::int64_t id) {
    execute(connection, "DELETE FROM taxes WHERE id = ?1", {id});
}

}  // namespace tillora::db
