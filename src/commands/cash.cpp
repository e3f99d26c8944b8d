// The cash book: money in and out by business date, kept by hand on the cash-flow page beside the
// rows that orders, sales, returns and credit payments book themselves (cash_book_links.h). A
// manual entry and its edits pass the same checks: a type of exactly "IN" or "OUT", a positive
// amount and a real date.

#include <cmath>

#include "commands/families.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/records/customer_records.h"
#include "db/records/input_records.h"
#include "db/writes/cash_writes.h"
#include "util/calendar_date.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// An entry that passed the checks, in their order: type, amount, date.
struct CheckedEntry {
    db::CashEntryInput input;
    double amount = 0.0;
};

CheckedEntry checked_entry(const Arguments& args) {
    CheckedEntry entry{args.record("entry", db::cash_entry_input_from_json)};
    const db::CashEntryInput& input = entry.input;
    if (input.type != "IN" && input.type != "OUT")
        throw CommandError(R"(Type must be either "IN" or "OUT")");
    if (input.amount && input.amount->is_number()) entry.amount = input.amount->get<double>();
    if (!(entry.amount > 0) || !std::isfinite(entry.amount))
        throw CommandError("Amount must be a valid positive number");
    if (!input.date || input.date->empty()) throw CommandError("Date is required");
    require_calendar_date(*input.date);
    return entry;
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

// The answer's amount is the real number stored.
Answer cash_create(CommandContext& context, const Arguments& args) {
    const CheckedEntry entry = checked_entry(args);
    const db::CashEntryInput& input = entry.input;
    auto connection = context.pool().acquire();
    const std::int64_t id = db::insert_cash_flow(*connection, *input.date, *input.type,
                                                 input.category, entry.amount, input.description);
    return saved_entry(id, input, entry.amount);
}

// The answer's amount is the number as sent. Rows the till booked itself are edited like any
// other; only the page keeps them locked.
Answer cash_update(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    const CheckedEntry entry = checked_entry(args);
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

// Newest first; rows of the same second (created_at holds whole seconds) by id, newest first.
Answer cash_get_by_date(CommandContext& context, const Arguments& args) {
    return entries_of(context,
                      "SELECT * FROM cash_flow WHERE date = ?1 ORDER BY created_at DESC, id DESC",
                      {args.text("date")});
}

// Both bounds inclusive; later dates first, then as for one day.
Answer cash_get_by_date_range(CommandContext& context, const Arguments& args) {
    return entries_of(context,
                      "SELECT * FROM cash_flow WHERE date BETWEEN ?1 AND ?2 ORDER BY date DESC, "
                      "created_at DESC, id DESC",
                      {args.text("start"), args.text("end")});
}

// Over every row of every date; a row whose type is neither IN nor OUT counts in neither sum.
Answer cash_get_balance(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::fetch_one(
        *connection,
        "SELECT COALESCE(SUM(CASE WHEN type = 'IN' THEN amount ELSE 0.0 END), 0.0) as total_in, "
        "COALESCE(SUM(CASE WHEN type = 'OUT' THEN amount ELSE 0.0 END), 0.0) as total_out "
        "FROM cash_flow",
        {}, [](const db::Row& row) {
            const double total_in = row.real("total_in");
            const double total_out = row.real("total_out");
            return json{{"balance", total_in - total_out},
                        {"total_in", total_in},
                        {"total_out", total_out}};
        });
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
