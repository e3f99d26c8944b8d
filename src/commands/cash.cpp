// The cash book: money in and out by business date, kept by hand on the cash-flow page beside the
// rows that orders, sales, returns and credit payments book themselves
// (services/sales/cash_book_texts.h). A manual entry and its edits pass the same checks: a type of
// exactly "IN" or "OUT", a positive amount and a real date.

#include "commands/families.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/reads/cash_book_links.h"
#include "db/reads/cash_reads.h"
#include "db/records/customer_records.h"
#include "db/records/input_records.h"
#include "db/writes/cash_writes.h"
#include "services/sales/cash_entry_check.h"
#include "util/command_error.h"

namespace tillora {
namespace {

CheckedCashEntry checked_entry(const Arguments& args) {
    return checked_cash_entry(args.record("entry", db::cash_entry_input_from_json));
}

json text_or_null(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

json saved_entry(std::int64_t id, const db::CashEntryInput& input, json amount) {
    return json{{"id", id},
                {"date", text_or_null(input.date)},
                {"type", text_or_null(input.type)},
                {"category", text_or_null(input.category)},
                {"amount", std::move(amount)},
                {"description", text_or_null(input.description)}};
}

// The answer's amount is the real number stored. A manual entry is the drawer's money.
Answer cash_create(CommandContext& context, const Arguments& args) {
    const CheckedCashEntry entry = checked_entry(args);
    const db::CashEntryInput& input = entry.input;
    auto connection = context.pool().acquire();
    const std::int64_t id =
        db::insert_cash_flow(*connection, *input.date, *input.type, input.category, entry.amount,
                             input.description, db::k_drawer_method);
    return saved_entry(id, input, entry.amount);
}

// The answer's amount is the number as sent. Rows the till booked itself are edited like any
// other; only the page keeps them locked.
Answer cash_update(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    const CheckedCashEntry entry = checked_entry(args);
    const db::CashEntryInput& input = entry.input;
    auto connection = context.pool().acquire();
    if (!db::update_cash_flow(*connection, id, *input.date, *input.type, input.category,
                              entry.amount, input.description)) {
        throw CommandError("Cash entry not found");
    }
    return saved_entry(id, input, *input.amount);
}

Answer cash_delete(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    db::delete_cash_flow(*connection, args.integer("id"));
    return json{{"success", true}};
}

Answer entries_of(CommandContext& context, std::string_view sql, db::Params params) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text(*connection, sql, params, db::cash_flow_entry_from_row));
}

Answer cash_get_by_date(CommandContext& context, const Arguments& args) {
    return entries_of(context, db::k_cash_entries_of_day, {args.text("date")});
}

Answer cash_get_by_date_range(CommandContext& context, const Arguments& args) {
    return entries_of(context, db::k_cash_entries_of_range, {args.text("start"), args.text("end")});
}

Answer cash_get_balance(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::cash_balance(*connection);
}

void check_cash_entry(const json& value) { db::cash_entry_input_from_json(value); }

const std::vector<BodyField> k_cash_entry_body = {{"date", "date"},
                                                  {"type", "type"},
                                                  {"category", "category"},
                                                  {"amount", "amount"},
                                                  {"description", "description"}};

}  // namespace

const CommandFamily& cash_family() {
    using route::M;
    static const CommandFamily family = {
        {"cash_create",
         {arg::record("entry", check_cash_entry)},
         cash_create,
         route::send_record(M::post, "/api/cash-flow", "entry", k_cash_entry_body)},
        {"cash_delete", {arg::integer("id")}, cash_delete, route::del("/api/cash-flow/{id}")},
        {"cash_get_balance", {}, cash_get_balance, route::get("/api/cash-flow/balance")},
        {"cash_get_by_date",
         {arg::text("date")},
         cash_get_by_date,
         route::get("/api/cash-flow/date/{date}")},
        {"cash_get_by_date_range",
         {arg::text("start"), arg::text("end")},
         cash_get_by_date_range,
         route::get("/api/cash-flow/range", route::range("start", "end"))},
        {"cash_update",
         {arg::integer("id"), arg::record("entry", check_cash_entry)},
         cash_update,
         route::send_record(M::put, "/api/cash-flow/{id}", "entry", k_cash_entry_body)},
    };
    return family;
}

}  // namespace tillora
