// The credit reads: what one customer owes and on which orders, what the whole business is owed,
// the customers who owe, a summary for the credits page, and every unpaid credit order. Every
// figure uses the one definition of a credit order (credit_orders.h).

#include "commands/families.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/reads/credit_reads.h"
#include "db/records/customer_records.h"
#include "db/records/order_records.h"

namespace tillora {
namespace {

// The rows go straight from the query to answer text, with no list of records built in this body.
// The customer id travels as a bound parameter, apart from the SQL, and nothing here checks that
// such a customer exists.
Answer credit_get_customer_orders(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text(*connection, db::customer_credit_orders_sql(),
                                           {args.integer("customerId")},
                                           db::customer_order_from_row));
}

// Hands over the pool itself, not a connection: this body holds none while the read runs, unlike
// the list bodies, which acquire their own.
Answer credit_get_customer_balance(CommandContext& context, const Arguments& args) {
    return db::customer_credit_balance(context.pool(), args.integer("customerId"));
}

Answer credit_get_total_balance(CommandContext& context, const Arguments&) {
    return db::credit_total_balance(context.pool());
}

Answer credit_get_all_customers_with_credit(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    // The statement and the row reader are a pair: a column renamed or dropped in one must change
    // in the other.
    return Answer::from_text(db::list_text(*connection, db::customers_with_credit_sql(), {},
                                           db::customer_with_credit_from_row));
}

Answer credit_get_summary(CommandContext& context, const Arguments&) {
    return db::credit_summary(context.pool());
}

// Reads its rows with `order_from_row`, where the list of one customer uses
// `customer_order_from_row`, so the two answers need not have the same members.
Answer credit_get_all_orders(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return Answer::from_text(
        db::list_text(*connection, db::credit_orders_sql(), {}, db::order_from_row));
}

}  // namespace

const CommandFamily& credit_queries_family() {
    // Built once, on the first call, and shared by later callers. A key such as `customerId` must
    // be spelled alike in the argument list, the body and the route's braces; for customer 7 the
    // balance path becomes /api/customers/7/credit-balance. No entry names a thread, so all run on
    // workers.
    static const CommandFamily family = {
        {"credit_get_all_customers_with_credit",
         {},
         credit_get_all_customers_with_credit,
         route::get("/api/customers/with-credit")},
        {"credit_get_all_orders", {}, credit_get_all_orders, route::get("/api/credit/orders")},
        {"credit_get_customer_balance",
         {arg::integer("customerId")},
         credit_get_customer_balance,
         route::get("/api/customers/{customerId}/credit-balance")},
        {"credit_get_customer_orders",
         {arg::integer("customerId")},
         credit_get_customer_orders,
         route::get("/api/customers/{customerId}/credit-orders")},
        {"credit_get_summary", {}, credit_get_summary, route::get("/api/credit/summary")},
        {"credit_get_total_balance",
         {},
         credit_get_total_balance,
         route::get("/api/credit/total-balance")},
    };
    return family;
}

}  // namespace tillora
