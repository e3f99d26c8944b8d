/*
 * Creates, edits and deletes single sales that belong to no order, keeping the sale, the item's
 * stock and the cash book in step within one write transaction. A sale holds no link to its cash
 * row: editing and deletion find the row again by date, total and a rebuilt description, so they
 * work from the stored values before replacing them. Refusals throw before the commit, so a
 * half-made change is not committed.
 */
#include "services/sales/sale_entry_service.h"

#include <fmt/format.h>

#include "db/item_stock.h"
#include "db/query.h"
#include "db/reads/cash_book_links.h"
#include "db/records/json_keys.h"
#include "db/records/untyped_inputs.h"
#include "db/writes/cash_writes.h"
#include "db/writes/order_writes.h"
#include "db/writes/stock_writes.h"
#include "services/sales/cash_book_texts.h"
#include "services/sales/sale_checks.h"
#include "util/calendar_date.h"
#include "util/cents.h"
#include "util/command_error.h"
#include "util/number_text.h"

namespace tillora {
namespace {

// The columns of a stored sale that its edit and deletion work from.
struct StoredSale {
    std::int64_t item_id;
    double quantity;
    double total_amount;
    std::string date;
    std::string payment_method;  // "" when NULL
    // Set for a sale that is a line of an order; stored_sale lets through only sales without one.
    std::optional<std::int64_t> order_id;
    double cost_price;
};

StoredSale stored_sale(db::Connection& connection, std::int64_t id) {
    auto sale = db::fetch_optional(
        connection, "SELECT * FROM sales WHERE id = ?1", {id}, [](const db::Row& row) {
            return StoredSale{row.integer("item_id"),
                              row.real("quantity"),
                              row.real("total_amount"),
                              row.text("date"),
                              row.opt_text("payment_method").value_or(""),
                              row.opt_integer("order_id"),
                              row.opt_real("cost_price").value_or(0.0)};
        });
    if (!sale) throw CommandError("Sale entry not found");
    // Editing and deletion both read the sale through here, so neither can touch an order's line.
    // The order has totals of its own, which a change made here would leave as they were.
    if (sale->order_id)
        throw CommandError(fmt::format("This sale belongs to order #{}", *sale->order_id));
    return *sale;
}

// The cash-book row the sale wrote, found by the text its creation gave it.
std::optional<std::int64_t> stored_sale_cash_row(db::Connection& connection,
                                                 const StoredSale& sale) {
    // An item that no longer has a name counts as "". The date, total and quantity must be the
    // stored ones, since the cash row was written from them and not from a pending edit.
    const std::string name = db::read_item_name(connection, sale.item_id).value_or("");
    return db::sale_cash_row(connection, sale.date, sale.total_amount,
                             sale_description(name, sale.quantity));
}

[[noreturn]] void refuse_stock(const db::ItemStock& item) {
    throw CommandError(fmt::format("Insufficient stock. Available: {} {}", number_text(item.stock),
                                   item.unit_type));
}

// The edit with the stored item, quantity and date filled in where `entry` gives none.
struct SaleEdit {
    std::int64_t item_id;
    double quantity;
    // None means the item's current selling price, not the price the sale was stored at.
    std::optional<double> selling_price;
    std::string payment_method;
    std::optional<std::string> notes;
    std::optional<std::int64_t> customer_id;
    std::string date;
};

constexpr const char* k_invalid_quantity = "Quantity must be a valid positive number";

SaleEdit read_sale_edit(const json& entry, const StoredSale& stored) {
    db::SaleEditInput input = db::sale_edit_input_from_json(entry);
    // An absent quantity keeps the stored one; one that is there but no number is a typing slip,
    // not a wish to keep it.
    const json* quantity = db::find_key(entry, "quantity");
    // An explicit null passes here like an absent key, while the text "5" is refused.
    if (quantity && !quantity->is_null() && !quantity->is_number())
        throw CommandError(k_invalid_quantity);
    if (input.date) require_calendar_date(*input.date);
    SaleEdit edit{input.item_id.value_or(stored.item_id),
                  round_quantity(input.quantity.value_or(stored.quantity)),
                  input.selling_price,
                  std::move(input.payment_method),
                  std::move(input.notes),
                  input.customer_id,
                  input.date.value_or(stored.date)};
    // Tested after rounding to 3 places, so 0.0004 has become 0 and is refused.
    if (!is_positive_quantity(edit.quantity)) throw CommandError(k_invalid_quantity);
    if (edit.selling_price && *edit.selling_price < 0) throw CommandError("Invalid price");
    require_payment_method(edit.payment_method);
    return edit;
}

}  // namespace

SaleEntry create_sale_entry(db::Connection& connection, const json& value) {
    db::SaleInput entry = db::sale_input_from_json(value);
    // Rounded first, so that the checks, the total, the stock and the cash-book text all work from
    // the same quantity.
    entry.quantity = round_quantity(entry.quantity);
    require_calendar_date(entry.date);
    if (!is_positive_quantity(entry.quantity)) throw CommandError(k_invalid_quantity);
    if (entry.selling_price && *entry.selling_price < 0) throw CommandError("Invalid price");
    require_payment_method(entry.payment_method);
    db::Transaction transaction(connection);
    // Read inside the transaction, so the stock that is checked is the stock that is then lowered.
    const std::optional<db::ItemStock> item = db::read_item_stock(connection, entry.item_id);
    if (!item) throw CommandError("Item not found");
    if (entry.quantity > item->stock) refuse_stock(*item);
    // A given price of 0 is kept; only an absent one falls back to the item's. The price is stored
    // as it is and just the total is rounded: 1.25 units at 3.99 make 4.9875, stored as 4.99.
    const double price = entry.selling_price.value_or(item->selling_price);
    const double total = round_to_cents(price * entry.quantity);
    const std::int64_t id = db::insert_sale(
        connection, {entry.item_id, entry.date, entry.quantity, price, total, entry.payment_method,
                     entry.notes, entry.customer_id, std::nullopt, 0.0, item->cost_price});
    db::lower_stock_row(connection, entry.item_id, entry.quantity);
    // A sale by a method that does not count as paid writes no cash row. The description written
    // here is the text that stored_sale_cash_row later rebuilds, so both must go through
    // sale_description.
    if (is_paid_method(entry.payment_method)) {
        db::insert_cash_flow(connection, entry.date, "IN", db::k_sales_category, total,
                             sale_description(item->name, entry.quantity), entry.payment_method);
    }
    transaction.commit();
    return SaleEntry{id,    entry.item_id, item->name,           entry.date,  entry.quantity,
                     price, total,         entry.payment_method, entry.notes, entry.customer_id};
}

SaleEntry update_sale_entry(db::Connection& connection, std::int64_t id, const json& entry) {
    db::Transaction transaction(connection);
    const StoredSale stored = stored_sale(connection, id);
    const SaleEdit edit = read_sale_edit(entry, stored);
    const std::optional<db::ItemStock> item = db::read_item_stock(connection, edit.item_id);
    if (!item) throw CommandError("Item not found");
    // Looked up with the stored values, as the edit may change the date, the total and the text
    // that identify the row.
    const std::optional<std::int64_t> cash_row = stored_sale_cash_row(connection, stored);
    // The sold quantity goes back first, so that the edit can draw on it: with 2 in stock and 5
    // sold, an edit to 6 sees 7 available and leaves 1. When the edit names another item, the old
    // item keeps what it got back and the new one is checked on its own stock.
    db::raise_stock_row(connection, stored.item_id, stored.quantity);
    // Read again because `item` still holds the stock from before the raise.
    const std::optional<db::ItemStock> available = db::read_item_stock(connection, edit.item_id);
    if (!available) throw CommandError("Item not found");
    if (edit.quantity > available->stock) refuse_stock(*available);
    const double price = edit.selling_price.value_or(item->selling_price);
    const double total = round_to_cents(price * edit.quantity);
    db::lower_stock_row(connection, edit.item_id, edit.quantity);

    const std::string description = sale_description(item->name, edit.quantity);
    const bool was_paid = is_paid_method(stored.payment_method);
    const bool paid = is_paid_method(edit.payment_method);
    // Paid before and after rewrites the row in place, paid to unpaid removes it, and unpaid to
    // paid adds one; unpaid on both sides touches nothing. A sale that was paid but whose row is
    // not found leaves the cash book as it is.
    if (was_paid && paid && cash_row) {
        db::update_sale_cash_flow(connection, *cash_row, edit.date, total, description,
                                  edit.payment_method);
    } else if (was_paid && !paid && cash_row) {
        db::delete_cash_flow(connection, *cash_row);
    } else if (!was_paid && paid) {
        db::insert_cash_flow(connection, edit.date, "IN", db::k_sales_category, total, description,
                             edit.payment_method);
    }
    // Other goods, or another quantity of them, are sold at today's cost; an edit of the price,
    // date or method alone keeps the cost the goods were sold at.
    const bool goods_changed = edit.item_id != stored.item_id || edit.quantity != stored.quantity;
    db::update_sale(connection, id,
                    {edit.item_id, edit.date, edit.quantity, price, total, edit.payment_method,
                     edit.notes, edit.customer_id, std::nullopt, std::nullopt,
                     goods_changed ? item->cost_price : stored.cost_price});
    transaction.commit();
    return SaleEntry{id,    edit.item_id, item->name,          edit.date,  edit.quantity,
                     price, total,        edit.payment_method, edit.notes, edit.customer_id};
}

void delete_sale_entry(db::Connection& connection, std::int64_t id) {
    db::Transaction transaction(connection);
    // Taken as a copy before any write, so the stock and the cash row can still be worked out from
    // it.
    const StoredSale sale = stored_sale(connection, id);
    db::raise_stock_row(connection, sale.item_id, sale.quantity);
    if (is_paid_method(sale.payment_method)) {
        // The sale is deleted even when no matching cash row is found.
        if (auto row = stored_sale_cash_row(connection, sale))
            db::delete_cash_flow(connection, *row);
    }
    db::delete_sale(connection, id);
    transaction.commit();
}

}  // namespace tillora
