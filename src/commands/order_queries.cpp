// The read side of orders: the orders of a date or a date range with their discounted-line
// counts, the sales history's window of a range, one order with or without its lines and taxes, an
// order's lines, the order stored under a checkout's key, and a day's counts and net sales.

#include "commands/families.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/read_transaction.h"
#include "db/reads/order_reads.h"
#include "services/reports/book_figures.h"
#include "services/sales/order_history_window.h"
#include "services/sales/order_key_check.h"

namespace tillora {
namespace {

// The rows leave as the text list_text returns, handed on through Answer::from_text, whereas
// orders_get_by_id answers with a json value.
Answer orders_get_by_date(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text(*connection, db::order_summaries_on_sql(),
                                           {args.text("date")}, db::order_summary_from_row));
}

// Start and end bind by position, in that order. The row mapper is the one orders_get_by_date
// uses, so a change to it alters both lists.
Answer orders_get_by_date_range(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text(*connection, db::order_summaries_between_sql(),
                                           {args.text("start"), args.text("end")},
                                           db::order_summary_from_row));
}

// The sales history's window of its range, filters and sort, with the figures above its table.
Answer orders_get_window(CommandContext& context, const Arguments& args) {
    // The braces fill the request by position, not by name. Payment method, customer, sort and
    // direction are all read as optional text, so swapping two of them would still compile and
    // then filter or sort by the wrong value.
    const OrderWindowRequest request{
        args.text("start"),        args.text("end"),      args.opt_text("payment_method"),
        args.opt_text("customer"), args.opt_text("sort"), args.opt_text("direction"),
        args.integer("offset"),    args.integer("limit")};
    auto connection = context.pool().acquire();
    return Answer::from_text(order_window_answer(*connection, request));
}

// Reads the lines without the order itself. orders_create passes the stored lines of a repeated
// order through records_to_json too, so a change there reaches both answers.
Answer orders_get_items(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return db::records_to_json(db::read_order_items(*connection, args.integer("id")));
}

Answer orders_get_by_id(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const auto order = db::read_order(*connection, args.integer("id"));
    // An id with no order answers JSON null instead of an error, so callers must test for null.
    return order ? db::order_to_json(*order) : json(nullptr);
}

Answer orders_get_with_items(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return db::read_order_with_items(*connection, args.integer("id"));
}

// The answer is whatever order_stored_under_key returns, also for a key that has no order; nothing
// is added or checked here.
Answer orders_get_by_key(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return order_stored_under_key(*connection, args.text("key"));
}

// The day's order count and items, with its net sales as every other screen shows them.
Answer orders_get_stats(CommandContext& context, const Arguments& args) {
    const std::string& date = args.text("date");
    auto connection = context.pool().acquire();
    // The counts and the net sales come from separate reads, so both must run under this one
    // snapshot. Without it, a sale committed between them could give 12 orders beside the revenue
    // of 13. Being declared after the connection, the snapshot is destroyed first, before the
    // connection is released.
    db::ReadTransaction snapshot(*connection);
    json stats =
        db::fetch_one(*connection, db::order_day_counts_sql(), {date}, [](const db::Row& row) {
            return json{{"order_count", row.integer("order_count")},
                        {"total_items", row.integer("total_items")}};
        });
    // The day is passed as both start and end, making a range of one day. The figure under
    // total_revenue is therefore net sales from book_figures, not a sum taken by the counts query.
    stats["total_revenue"] = book_figures(*connection, date, date).net_sales;
    return stats;
}

}  // namespace

const CommandFamily& order_queries_family() {
    using route::M;
    // Built once, on the first call, and shared by reference afterwards. The argument names
    // declared here must match the strings the handlers read, and a route placeholder such as {id}
    // repeats the argument's name. orders_get_stats is the one entry kept local; the others have a
    // GET route.
    static const CommandFamily family = {
        {"orders_get_by_date",
         {arg::text("date")},
         orders_get_by_date,
         route::get("/api/orders/date/{date}")},
        {"orders_get_by_date_range",
         {arg::text("start"), arg::text("end")},
         orders_get_by_date_range,
         route::get("/api/orders/range", route::range("start", "end"))},
        {"orders_get_window",
         {arg::text("start"), arg::text("end"), arg::opt_text("payment_method"),
          arg::opt_text("customer"), arg::opt_text("sort"), arg::opt_text("direction"),
          arg::integer("offset"), arg::integer("limit")},
         orders_get_window,
         route::get("/api/orders/window", {{"start", "start"},
                                           {"end", "end"},
                                           {"payment_method", "payment_method"},
                                           {"customer", "customer"},
                                           {"sort", "sort"},
                                           {"direction", "direction"},
                                           {"offset", "offset"},
                                           {"limit", "limit"}})},
        {"orders_get_by_id",
         {arg::integer("id")},
         orders_get_by_id,
         route::get("/api/orders/{id}")},
        {"orders_get_by_key",
         {arg::text("key")},
         orders_get_by_key,
         route::get("/api/order-keys/{key}")},
        {"orders_get_items",
         {arg::integer("id")},
         orders_get_items,
         route::get("/api/orders/{id}/items")},
        {"orders_get_stats", {arg::text("date")}, orders_get_stats, route::local()},
        {"orders_get_with_items",
         {arg::integer("id")},
         orders_get_with_items,
         route::get("/api/orders/{id}/with-items")},
    };
    return family;
}

}  // namespace tillora
