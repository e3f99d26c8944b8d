/*
 * Counts what still ties a customer to the books and reaches the delete only when both counts are
 * 0. Either refusal throws before the commit, so the transaction ends without it.
 */
#include "services/sales/customer_removal.h"

#include <fmt/format.h>

#include "db/query.h"
#include "db/reads/customer_reads.h"
#include "db/records/customer_records.h"
#include "db/writes/customer_writes.h"
#include "util/command_error.h"

namespace tillora {

void remove_customer(db::Connection& connection, std::int64_t id) {
    db::Transaction transaction(connection);
    const std::int64_t sales = db::fetch_count_row(connection, db::customer_sale_count_sql(), {id});
    if (sales > 0) {
        throw CommandError(fmt::format(
            "Cannot delete customer with {} sales record(s). Set to inactive instead.", sales));
    }
    // A customer with both kinds of record hears only of the sales records, as that refusal comes
    // first.
    const std::int64_t credit_orders =
        db::fetch_count_row(connection, db::customer_owing_credit_order_count_sql(), {id});
    if (credit_orders > 0) {
        throw CommandError(fmt::format(
            "Cannot delete customer with {} unpaid credit order(s). Set to inactive instead.",
            credit_orders));
    }
    db::delete_customer(connection, id);
    transaction.commit();
}

}  // namespace tillora
