// The read side of the sales table: its rows by date, date range and id, the last id, and a
// day's net sales, cost of goods and profit. Order lines and single sales are read alike.

#include "commands/families.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/read_transaction.h"
#include "db/reads/sale_reads.h"
#include "db/records/order_records.h"
#include "services/reports/day_figures.h"

namespace tillora {
namespace {

Answer sales_get_by_date(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text(*connection, db::sale_entries_on_sql(),
                                           {args.text("date")}, db::sale_entry_from_row));
}

// Its entries keep their fields' declaration order (the text form).
Answer sales_get_by_date_range(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text<db::JsonForm::text>(
        *connection, db::sale_entries_between_sql(), {args.text("start"), args.text("end")},
        db::sale_entry_from_row));
}

Answer sales_get_by_id(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::sale_entry_detail_to_json_text(
        db::fetch_optional(*connection, db::sale_entry_detail_sql(), {args.integer("id")},
                           db::sale_entry_detail_from_row)));
}

Answer sales_get_last_id(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::fetch_one(*connection, db::last_sale_id_sql(), {},
                         [](const db::Row& row) { return row.integer("last_id"); });
}

// The day's net sales, cost of goods and gross profit (services/reports/book_figures.h), read in
// one read transaction.
Answer sales_get_profit(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    db::ReadTransaction snapshot(*connection);
    return day_profit(*connection, args.text("date"));
}

// The sales history's net sales, tax, cost of goods and profit of its range and filters.
Answer sales_get_figures(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    db::ReadTransaction snapshot(*connection);
    return sales_figures(*connection, args.text("start"), args.text("end"),
                         args.opt_text("payment_method"), args.opt_text("customer"));
}

}  // namespace

const CommandFamily& sale_queries_family() {
    using route::M;
    static const CommandFamily family = {
        {"sales_get_by_date",
         {arg::text("date")},
         sales_get_by_date,
         route::get("/api/sales/date/{date}")},
        {"sales_get_by_date_range",
         {arg::text("start"), arg::text("end")},
         sales_get_by_date_range,
         route::local()},
        {"sales_get_by_id", {arg::integer("id")}, sales_get_by_id, route::local()},
        {"sales_get_last_id", {}, sales_get_last_id, route::local()},
        {"sales_get_profit",
         {arg::text("date")},
         sales_get_profit,
         route::get("/api/sales/profit/{date}")},
        {"sales_get_figures",
         {arg::text("start"), arg::text("end"), arg::opt_text("payment_method"),
          arg::opt_text("customer")},
         sales_get_figures,
         route::get("/api/sales/figures", {{"start", "start"},
                                           {"end", "end"},
                                           {"payment_method", "payment_method"},
                                           {"customer", "customer"}})},
    };
    return family;
}

}  // namespace tillora
