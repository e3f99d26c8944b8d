/*
 * Records, changes, deletes and lists production entries for client terminals while keeping
 * product stock in step. Each write opens a transaction, reads what it needs, moves the stock and
 * writes the entry, then commits; leaving earlier abandons the whole change. A change or removal
 * first reads the stored entry, because the quantity to take back from stock is known only from
 * there. The listings are single statements without a transaction of their own.
 */
#include "services/lan_server/routes/production_routes.h"

#include "db/query.h"
#include "db/reads/item_reads.h"
#include "db/reads/production_reads.h"
#include "db/records/json_keys.h"
#include "db/writes/production_writes.h"
#include "db/writes/stock_writes.h"
#include "services/catalogue/stock_booking.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "util/cents.h"

namespace tillora {
namespace {

// What a change or removal needs from the stored row: the product and quantity to take back, and
// the notes to carry over.
struct StoredEntry {
    std::int64_t item_id = 0;
    double quantity = 0.0;
    std::optional<std::string> notes;
};

std::optional<StoredEntry> stored_entry(db::Connection& connection, std::int64_t id) {
    // Columns are read by position, so the statement must select product, quantity and notes in
    // that order. SQLite may hold any type in a column, so each value is taken only in its
    // expected storage class; NULL notes, for instance, stay unset.
    return db::fetch_optional(connection, db::production_entry_sql(), {id}, [](const db::Row& row) {
        StoredEntry entry;
        if (row.storage_class(0) == SQLITE_INTEGER) entry.item_id = row.integer_value(0);
        if (row.storage_class(1) == SQLITE_FLOAT) entry.quantity = row.real_value(1);
        if (row.storage_class(2) == SQLITE_TEXT) entry.notes = std::string(row.text_value(2));
        return entry;
    });
}

}  // namespace

LanAnswer production_post_route(const LanRequest& request) {
    const std::optional<std::int64_t> item_id = db::get_integer(request.body, "item_id");
    if (!item_id) return error_response(400, "item_id required");
    // The quantity is rounded once here, so the booking and the answer use the same figure. The
    // 0.0 is the total cost, which the answer takes from the booking instead.
    db::ProductionRow entry{*item_id, db::get_text(request.body, "date").value_or(""),
                            round_quantity(db::get_number(request.body, "quantity").value_or(0.0)),
                            0.0, db::get_text(request.body, "notes")};
    const std::optional<double> unit_cost = sent_unit_cost(request.body);
    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    // Both the cost sent in the body, if any, and the product's stored cost (0 without one) are
    // handed over; the booking settles the total.
    const BookedStock booked =
        book_stock(*connection, entry, unit_cost,
                   db::read_item_cost(*connection, entry.item_id).value_or(0.0));
    transaction.commit();
    return json_answer(json{{"date", entry.date},
                            {"id", booked.id},
                            {"item_id", entry.item_id},
                            {"quantity", entry.quantity},
                            {"total_cost", booked.total_cost}});
}

LanAnswer production_put_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    const std::optional<StoredEntry> old = stored_entry(*connection, id);
    // Returning here drops the transaction uncommitted, before any stock has moved.
    if (!old) return error_response(404, "Not found");
    // The old quantity leaves the old product before the new one is added below, which also
    // handles a change of product: 5 of product 1 changed to 3 of product 2 moves product 1 by -5
    // and product 2 by +3. If the product stays the same, its stock moves by -2 in all.
    db::raise_stock_row(*connection, old->item_id, -old->quantity);
    db::ProductionRow entry{
        db::get_integer(request.body, "item_id").value_or(old->item_id),
        db::get_text(request.body, "date").value_or(""),
        round_quantity(db::get_number(request.body, "quantity").value_or(old->quantity)), 0.0,
        old->notes};
    // The total is worked out anew from the product's present cost, not scaled from the stored
    // total: a cost of 1.333 and a quantity of 2 give 2.666, stored as 2.67.
    entry.total_cost = round_to_cents(db::read_item_cost(*connection, entry.item_id).value_or(0.0) *
                                      entry.quantity);
    db::update_production(*connection, id, entry, db::Stamp::keep);
    db::add_stock(*connection, entry.item_id, entry.quantity);
    transaction.commit();
    return success_answer();
}

LanAnswer production_delete_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    // The entry must be read before it is deleted, as its quantity goes with it. An unknown id
    // moves no stock, so a repeated delete cannot take the quantity off twice.
    if (const std::optional<StoredEntry> old = stored_entry(*connection, id)) {
        db::raise_stock_row(*connection, old->item_id, -old->quantity);
        db::delete_production(*connection, id);
    }
    transaction.commit();
    return success_answer();
}

LanAnswer production_range_route(const LanRequest& request) {
    const DateRange range = date_range_query(request);
    return rows_answer(request, db::production_entries_between_sql(), {range.start, range.end});
}

LanAnswer production_by_date_route(const LanRequest& request) {
    return rows_answer(request, db::production_entries_on_sql(), {request.captures.at(0)});
}

}  // namespace tillora
