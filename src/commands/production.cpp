// The production family: entries that record goods made or received on a business date and raise
// the product's stock by the same quantity. Every write runs in one transaction with its stock
// move, so a failure part-way leaves neither the entry nor the stock changed.

#include <cmath>

#include "commands/families.h"
#include "db/query.h"
#include "db/reads/item_reads.h"
#include "db/reads/production_reads.h"
#include "db/records/catalogue_records.h"
#include "db/records/input_records.h"
#include "db/writes/production_writes.h"
#include "db/writes/stock_writes.h"
#include "services/catalogue/stock_booking.h"
#include "util/calendar_date.h"
#include "util/cents.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// Turns production commands into database work: the two reads return a date's or a range's
// entries, while create, update and delete each change the entry and the product's stock inside
// one transaction. Update and delete first load the stored entry through find_entry, because the
// stock correction depends on the old product and quantity. Create instead hands both the entry
// and its stock move to book_stock. A throw before commit abandons everything done under that
// transaction. The table at the end ties each command name to its arguments, handler and route.
struct StoredEntry {
    std::int64_t item_id;
    double quantity;
};

// Throws instead of returning an empty result, so update and delete stop before touching stock
// when the id is unknown. Callers run it inside their transaction and before their own write,
// since afterwards the old quantity is gone.
StoredEntry find_entry(db::Connection& connection, std::int64_t id) {
    auto entry =
        db::fetch_optional(connection, db::production_entry_sql(), {id}, [](const db::Row& row) {
            return StoredEntry{row.integer("item_id"), row.real("quantity")};
        });
    if (!entry) throw CommandError("Production entry not found");
    return *entry;
}

// The entry's fields as written.
json written_entry(std::int64_t id, const db::ProductionInput& entry, double total_cost) {
    // Built from the values in hand, not read back from the database, so callers must pass the
    // entry after rounding its quantity. Missing notes become a JSON null, which keeps the key
    // present.
    return json{{"id", id},
                {"item_id", entry.item_id},
                {"date", entry.date},
                {"quantity", entry.quantity},
                {"total_cost", total_cost},
                {"notes", entry.notes ? json(*entry.notes) : json(nullptr)}};
}

// The entry's cost is its quantity at the unit cost sent with it, else at the product's cost price.
Answer production_create(CommandContext& context, const Arguments& args) {
    db::ProductionInput entry = args.record("entry", db::production_input_from_json);
    // Rounding comes before the check below, so a quantity that rounds to zero is refused, and the
    // rounded figure is the one booked and answered.
    entry.quantity = round_quantity(entry.quantity);
    if (entry.date.empty()) throw CommandError("Date is required");
    require_calendar_date(entry.date);
    // A NaN would pass the comparison alone, since NaN <= 0 is false; isfinite stops it, and
    // infinity too.
    if (!std::isfinite(entry.quantity) || entry.quantity <= 0) {
        throw CommandError("Quantity must be a valid positive number");
    }
    // Read from the raw argument, not from the converted entry. Empty means none was sent, and
    // book_stock then has the product's cost price to fall back on.
    const std::optional<double> unit_cost = sent_unit_cost(args.value("entry"));
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    struct Product {
        std::string name;
        double cost_price;
    };
    // Fetches the fallback cost and the name for the answer in one query, and doubles as the check
    // that the product exists before anything is booked.
    auto product = db::fetch_optional(*connection, db::item_cost_sql(), {entry.item_id},
                                      [](const db::Row& row) {
                                          return Product{row.text("name"), row.real("cost_price")};
                                      });
    if (!product) throw CommandError("Item not found");
    // The 0.0 is not the cost that gets answered: the total cost and the new id both come from
    // what book_stock returns.
    const BookedStock booked =
        book_stock(*connection, {entry.item_id, entry.date, entry.quantity, 0.0, entry.notes},
                   unit_cost, product->cost_price);
    transaction.commit();
    json saved = written_entry(booked.id, entry, booked.total_cost);
    saved["item_name"] = product->name;
    return saved;
}

// The date is bound as a query parameter exactly as sent, without the calendar check that the
// writing commands make.
Answer production_get_by_date(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return db::records_to_json(db::fetch_all(*connection, db::production_entries_on_sql(),
                                             {args.text("date")}, db::production_entry_from_row));
}

Answer production_get_by_date_range(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return db::records_to_json(db::fetch_all(*connection, db::production_entries_between_sql(),
                                             {args.text("start"), args.text("end")},
                                             db::production_entry_from_row));
}

// The stock moves by the net change of the entry: an unchanged entry leaves it as it was, and a
// moved entry takes its old quantity off the old product and puts the new one on the new product.
Answer production_update(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    db::ProductionInput entry = args.record("entry", db::production_input_from_json);
    entry.quantity = round_quantity(entry.quantity);
    require_calendar_date(entry.date);
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    // Must precede update_production, which overwrites the quantity and product that the stock
    // correction below is worked out from.
    const StoredEntry old = find_entry(*connection, id);
    // Looked up even when the product stays the same, because the total cost is worked out afresh
    // from its current cost price.
    auto cost_price = db::fetch_optional(*connection, db::item_cost_sql(), {entry.item_id},
                                         [](const db::Row& row) { return row.real("cost_price"); });
    if (!cost_price) throw CommandError("Item not found");
    // A cost price of 2.50 and a quantity of 4 give 10.00. Unlike create, no sent unit cost is
    // considered here.
    const double total_cost = round_to_cents(*cost_price * entry.quantity);
    if (old.item_id == entry.item_id) {
        // Going from 10 to 12 raises the stock by 2; going from 10 to 7 passes -3 and lowers it.
        db::change_stock(*connection, entry.item_id, entry.quantity - old.quantity);
    } else {
        // Moving an entry of 10 to another product with a new quantity of 12 takes 10 off the old
        // product and adds 12 to the new one.
        db::subtract_stock(*connection, old.item_id, old.quantity);
        db::add_stock(*connection, entry.item_id, entry.quantity);
    }
    db::update_production(*connection, id,
                          {entry.item_id, entry.date, entry.quantity, total_cost, entry.notes});
    transaction.commit();
    return written_entry(id, entry, total_cost);
}

Answer production_delete(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const StoredEntry old = find_entry(*connection, id);
    // Takes back what the entry had added. The quantity comes from the stored row, which is why it
    // is read before the delete.
    db::subtract_stock(*connection, old.item_id, old.quantity);
    db::delete_production(*connection, id);
    transaction.commit();
    return json{{"success", true}};
}

// The converted value is dropped; the conversion runs only for the errors it raises. The handlers
// convert the argument again for their own use.
void check_production(const json& value) { db::production_input_from_json(value); }

}  // namespace

const CommandFamily& production_family() {
    using route::M;
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid for callers.
    static const CommandFamily family = {
        {"production_create",
         {arg::record("entry", check_production)},
         production_create,
         route::send_record(M::post, "/api/production", "entry",
                            {{"item_id", "item_id"},
                             {"date", "date"},
                             {"quantity", "quantity"},
                             {"notes", "notes"},
                             {"unit_cost", "unit_cost"}})},
        {"production_delete", {arg::integer("id")}, production_delete, route::refuse()},
        {"production_get_by_date",
         {arg::text("date")},
         production_get_by_date,
         route::get("/api/production/date/{date}")},
        {"production_get_by_date_range",
         {arg::text("start"), arg::text("end")},
         production_get_by_date_range,
         route::get("/api/production/range", route::range("start", "end"))},
        {"production_update",
         {arg::integer("id"), arg::record("entry", check_production)},
         production_update,
         route::refuse()},
    };
    return family;
}

}  // namespace tillora
