// Changes to a stored order: its deletion and its payment method. Both always act on this
// terminal's own database, each in one write transaction, so a refusal or a failure part-way
// leaves stock, lines and cash book as they were.

#include "commands/families.h"
#include "db/query.h"
#include "db/reads/cash_book_links.h"
#include "db/reads/order_reads.h"
#include "db/writes/cash_writes.h"
#include "db/writes/order_writes.h"
#include "db/writes/stock_writes.h"
#include "services/sales/cash_book_texts.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// An order with returns is refused by the returns' foreign key at the last delete; the
// transaction then puts back the stock and cash rows of the steps before it.
Answer orders_delete(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const auto method =
        db::fetch_optional(*connection, db::order_row_sql(), {id}, [](const db::Row& row) {
            const int index = row.index_of("payment_method");
            return row.storage_class(index) == SQLITE_TEXT ? row.text_at(index) : std::string();
        });
    if (!method) throw CommandError("Order not found");
    for (const db::OrderItem& line : db::read_order_items(*connection, id)) {
        db::raise_stock_row(*connection, line.item_id, line.quantity);
    }
    if (is_paid_method(*method)) {
        for (std::int64_t row : db::order_cash_rows(*connection, id))
            db::delete_cash_flow(*connection, row);
    }
    db::delete_order(*connection, id);
    transaction.commit();
    return json{{"success", true}};
}

// The cash book follows the change from unpaid to paid (a new "Sales" row for what the order
// still owes), from paid to unpaid (the order's row goes) and between cash and online (the
// order's rows move with it); other rows of the order stay.
Answer orders_update_payment(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    const std::string method = args.text("method");
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const std::optional<db::Order> order = db::read_order(*connection, id);
    if (!order) throw CommandError("Order not found");
    const bool was_paid = is_paid_method(order->payment_method.value_or(""));
    db::set_order_payment_method(*connection, id, method);
    std::vector<db::ItemQuantity> lines;
    for (const db::OrderItem& line : db::read_order_items(*connection, id))
        lines.push_back({line.item_name, line.quantity});
    const std::vector<std::int64_t> cash_rows = db::order_cash_rows(*connection, id);
    const bool paid = is_paid_method(method);
    if (!was_paid && paid) {
        db::insert_cash_flow(*connection, order->date, "IN", db::k_sales_category,
                             order->amount_owed.value_or(order->total_amount),
                             payment_change_description(id, db::item_quantity_texts(lines)),
                             method);
    } else if (was_paid && !paid && !cash_rows.empty()) {
        db::delete_cash_flow(*connection, cash_rows.front());
    } else if (was_paid && paid) {
        for (std::int64_t row : cash_rows)
            db::set_cash_flow_payment_method(*connection, row, method);
    }
    json answer = db::read_order_with_items(*connection, id);
    transaction.commit();
    return answer;
}

}  // namespace

const CommandFamily& order_changes_family() {
    using route::M;
    static const CommandFamily family = {
        {"orders_delete", {arg::integer("id")}, orders_delete, route::refuse()},
        {"orders_update_payment",
         {arg::integer("id"), arg::text("method")},
         orders_update_payment,
         route::refuse()},
    };
    return family;
}

}  // namespace tillora
