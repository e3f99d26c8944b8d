// The returns family: the returns of an order, of a date range and one return with its lines,
// what has been returned of an order so far, the refund figures, and the return itself, which the
// return service checks and writes for this command and the LAN route alike.

#include "commands/families.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/reads/report_reads.h"
#include "db/reads/return_reads.h"
#include "db/records/input_records.h"
#include "db/records/return_records.h"
#include "services/sales/return_service.h"

namespace tillora {
namespace {

// Answers questions about returns and carries out new ones. The read handlers each take a pooled
// connection, run their query with the sent ids or dates, and turn the rows into JSON. Create and
// preview share one path: both convert the same orderData argument into a CreateReturnInput and
// pass it to the return service, so a preview is worked out from the same input that a later
// create would receive. The table at the end binds command names to arguments, handlers and
// routes.
Answer returns_get_by_order_id(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const auto returns = db::fetch_all(*connection, db::returns_of_order_sql(),
                                       {args.integer("orderId")}, db::order_return_from_row);
    return db::records_to_json(returns);
}

// Its entries keep their fields' declaration order (the text form).
Answer returns_get_by_date_range(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text<db::JsonForm::text>(
        *connection, db::returns_in_range_sql(db::ReturnsOrder::newest_entered),
        {args.text("startDate"), args.text("endDate")}, db::return_with_order_from_row));
}

// The totals come ready from read_returned_item_totals; this handler only supplies the order's id
// and converts the result.
Answer returns_get_returned_items(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return db::records_to_json(db::read_returned_item_totals(*connection, args.integer("orderId")));
}

// Reads the return itself first and its lines second, both by the same id, then joins them into
// one JSON object.
Answer returns_get_with_items(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const std::int64_t return_id = args.integer("returnId");
    const auto entry =
        db::fetch_optional(*connection, db::return_sql(), {return_id}, db::return_entry_from_row);
    // An unknown id is an ordinary answer, JSON null, not an error as in the production commands,
    // and the lines are then not queried.
    if (!entry) return nullptr;
    const auto items =
        db::fetch_all(*connection, db::return_items_sql(), {return_id}, db::return_item_from_row);
    return db::return_with_items_to_json(*entry, items);
}

// The total is read as an optional number, so a null from the query stays distinct from a total of
// 0 up to the conversion to text. fetch_one is used without a branch for a missing row, so the
// query has to yield one.
Answer returns_get_order_status(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const auto total = db::fetch_one(
        *connection, db::returned_total_sql(), {args.integer("orderId")},
        [](const db::Row& row) { return db::ReturnedTotal{row.opt_real("total_returned")}; });
    return Answer::from_text(db::returned_total_to_json_text(total));
}

Answer returns_get_summary(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return db::return_summary(*connection, args.text("startDate"), args.text("endDate"));
}

Answer returns_create(CommandContext& context, const Arguments& args) {
    // Converted before a connection is taken, so input that the conversion rejects does not occupy
    // the pool.
    const db::CreateReturnInput input = db::create_return_input_from_json(args.value("orderData"));
    auto connection = context.pool().acquire();
    // No transaction is opened in this handler; the checks and writes belong to create_return, and
    // a throw from it means no answer is built.
    const CreatedReturn created = create_return(*connection, input);
    // The figures are those the service returned, not ones sent by the page.
    return json{{"id", created.id},
                {"taxes", return_taxes_json(created.taxes)},
                {"total_amount", created.total_amount}};
}

// Takes the same argument as returns_create and calls preview_return in place of create_return.
// The input is passed on to refund_preview_json as well, next to the service's result.
Answer returns_preview(CommandContext& context, const Arguments& args) {
    const db::CreateReturnInput input = db::create_return_input_from_json(args.value("orderData"));
    auto connection = context.pool().acquire();
    return refund_preview_json(input, preview_return(*connection, input));
}

}  // namespace

const CommandFamily& returns_family() {
    using route::M;
    // Names must agree in three places: the declared argument, the handler's args lookup, and the
    // placeholder in the route path, as with orderId and {orderId}. The orderData arguments are
    // declared as any, so their shape is checked by the conversion in the handlers.
    static const CommandFamily family = {
        {"returns_create",
         {arg::any("orderData")},
         returns_create,
         route::send_arg(M::post, "/api/returns", "orderData")},
        {"returns_preview",
         {arg::any("orderData")},
         returns_preview,
         route::send_arg(M::post, "/api/returns/preview", "orderData")},
        // The sales history reads the range's returns: a client terminal asks the server's.
        {"returns_get_by_date_range",
         {arg::text("startDate"), arg::text("endDate")},
         returns_get_by_date_range,
         route::get("/api/returns/range", route::range("startDate", "endDate"))},
        {"returns_get_by_order_id",
         {arg::integer("orderId")},
         returns_get_by_order_id,
         route::get("/api/returns/order/{orderId}")},
        {"returns_get_order_status",
         {arg::integer("orderId")},
         returns_get_order_status,
         route::local()},
        {"returns_get_returned_items",
         {arg::integer("orderId")},
         returns_get_returned_items,
         route::get("/api/returns/order/{orderId}/returned-items")},
        {"returns_get_summary",
         {arg::text("startDate"), arg::text("endDate")},
         returns_get_summary,
         route::get("/api/returns/summary", route::range("startDate", "endDate"))},
        {"returns_get_with_items",
         {arg::integer("returnId")},
         returns_get_with_items,
         route::get("/api/returns/{returnId}")},
    };
    return family;
}

}  // namespace tillora
