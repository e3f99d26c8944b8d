// The read side of customers: the whole and the active list, one customer, a short search, a
// customer's order count, and the list with each customer's order count and unpaid credit.

#include <fmt/format.h>

#include "commands/families.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/reads/credit_reads.h"
#include "db/reads/customer_reads.h"
#include "db/records/customer_records.h"

namespace tillora {
namespace {

Answer customers_of(CommandContext& context, std::string_view sql, db::Params params = {}) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text(*connection, sql, params, db::customer_from_row));
}

Answer customers_get_all(CommandContext& context, const Arguments&) {
    return customers_of(context, db::customers_sql());
}

Answer customers_get_active(CommandContext& context, const Arguments&) {
    return customers_of(context, db::active_customers_sql());
}

Answer customers_get_by_id(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const auto customer = db::read_customer(*connection, args.integer("id"));
    return customer ? db::customer_to_json(*customer) : json(nullptr);
}

// The query keeps its LIKE meaning (% and _ are wildcards); it is bound, never spliced. Formatted
// rather than joined with `+`, which GCC 12 at -O3 takes for an overlapping copy.
Answer customers_search(CommandContext& context, const Arguments& args) {
    const std::string pattern = fmt::format("%{}%", args.text("query"));
    return customers_of(context, db::active_customers_like_sql(), {pattern, pattern});
}

Answer customers_get_order_count(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const std::int64_t count =
        db::fetch_one(*connection, db::customer_order_count_sql(), {args.integer("id")},
                      [](const db::Row& row) { return row.integer("order_count"); });
    return json{{"count", count}};
}

Answer customers_get_all_with_stats(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text(*connection, db::customers_with_stats_sql(), {},
                                           db::customer_with_stats_from_row));
}

}  // namespace

const CommandFamily& customer_queries_family() {
    static const CommandFamily family = {
        {"customers_get_active", {}, customers_get_active, route::get("/api/customers/active")},
        {"customers_get_all", {}, customers_get_all, route::get("/api/customers")},
        {"customers_get_all_with_stats",
         {},
         customers_get_all_with_stats,
         route::get("/api/customers/with-stats")},
        {"customers_get_by_id",
         {arg::integer("id")},
         customers_get_by_id,
         route::get("/api/customers/{id}")},
        {"customers_get_order_count",
         {arg::integer("id")},
         customers_get_order_count,
         route::get("/api/customers/{id}/order-count")},
        {"customers_search",
         {arg::text("query")},
         customers_search,
         route::get("/api/customers/search", {{"q", "query"}})},
    };
    return family;
}

}  // namespace tillora
