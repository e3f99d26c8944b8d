// The returns family: the returns of an order, of a date range and one return with its lines,
// what has been returned of an order so far, the refund figures, and the return itself.
//
// A return is written in one write transaction that first checks it against the order: every
// line's product was sold on the order, and its quantity is above 0 and no more than was sold
// less what earlier returns and the return's other lines of that product already take back. So a
// return can neither refund more than was paid nor mark an order returned with nothing returned.

#include <fmt/format.h>

#include <cmath>
#include <map>

#include "commands/families.h"
#include "services/return_taxes.h"
#include "db/cash_book_links.h"
#include "db/query.h"
#include "db/records/input_records.h"
#include "db/records/order_records.h"
#include "db/records/return_records.h"
#include "db/return_reads.h"
#include "db/writes/cash_writes.h"
#include "db/writes/order_writes.h"
#include "db/writes/return_writes.h"
#include "db/writes/stock_writes.h"
#include "util/command_error.h"
#include "util/local_date.h"
#include "util/number_text.h"

namespace tillora {
namespace {

Answer returns_get_by_order_id(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const auto returns = db::fetch_all(
        *connection,
        "SELECT r.*, GROUP_CONCAT(ri.item_name || ' x' || ri.quantity) as items_summary FROM returns r LEFT JOIN "
        "return_items ri ON r.id = ri.return_id WHERE r.order_id = ?1 GROUP BY r.id ORDER BY r.created_at DESC",
        {args.integer("orderId")}, db::order_return_from_row);
    return db::records_to_json(returns);
}

Answer returns_get_by_date_range(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const auto returns = db::fetch_all(
        *connection,
        "SELECT r.*, o.id as original_order_id, c.name as customer_name FROM returns r JOIN orders o ON r.order_id = "
        "o.id LEFT JOIN customers c ON o.customer_id = c.id WHERE r.return_date BETWEEN ?1 AND ?2 ORDER BY "
        "r.created_at DESC",
        {args.text("startDate"), args.text("endDate")}, db::return_with_order_from_row);
    return Answer::from_text(db::return_with_order_to_json_text(returns));
}

Answer returns_get_returned_items(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return db::records_to_json(db::read_returned_item_totals(*connection, args.integer("orderId")));
}

Answer returns_get_with_items(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const std::int64_t return_id = args.integer("returnId");
    const auto entry =
        db::fetch_optional(*connection, "SELECT * FROM returns WHERE id = ?1", {return_id}, db::return_entry_from_row);
    if (!entry) return nullptr;
    const auto items = db::fetch_all(*connection, "SELECT * FROM return_items WHERE return_id = ?1", {return_id},
                                     db::return_item_from_row);
    return db::return_with_items_to_json(*entry, items);
}

Answer returns_get_order_status(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const auto total = db::fetch_one(*connection,
                                     "SELECT SUM(total_amount) as total_returned FROM returns WHERE order_id = ?1",
                                     {args.integer("orderId")}, [](const db::Row& row) {
                                         return db::ReturnedTotal{row.opt_real("total_returned")};
                                     });
    return Answer::from_text(db::returned_total_to_json_text(total));
}

Answer returns_get_summary(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const auto stats = db::fetch_one(
        *connection,
        "SELECT COUNT(*) as total_returns, SUM(total_amount) as total_refunded, SUM(CASE WHEN return_type = 'full' "
        "THEN 1 ELSE 0 END) as full_returns, SUM(CASE WHEN return_type = 'partial' THEN 1 ELSE 0 END) as "
        "partial_returns FROM returns WHERE return_date BETWEEN ?1 AND ?2",
        {args.text("startDate"), args.text("endDate")}, db::return_stats_from_row);
    return db::return_stats_to_json(stats);
}

// The order's payment method; NULL or a value that is not text counts as none.
std::optional<std::optional<std::string>> order_payment_method(db::Connection& connection, std::int64_t order_id) {
    return db::fetch_optional(connection, "SELECT o.id, o.payment_method FROM orders o WHERE o.id = ?1", {order_id},
                              [](const db::Row& row) -> std::optional<std::string> {
                                  const int column = row.index_of("payment_method");
                                  if (row.storage_class(column) != SQLITE_TEXT) return std::nullopt;
                                  return row.opt_text_at(column);
                              });
}

// Refuses a return that takes back more than the order still holds; nothing is written yet.
void check_returnable(db::Connection& connection, const db::CreateReturnInput& input) {
    if (input.items.empty()) throw CommandError("Return must have at least one item");
    const std::map<std::int64_t, double> sold = db::read_sold_quantities(connection, input.order_id);
    std::map<std::int64_t, double> taken;  // item id -> returned before, then by the earlier lines
    for (const db::ReturnedItemTotal& total : db::read_returned_item_totals(connection, input.order_id)) {
        taken[total.item_id] = total.returned_quantity;
    }
    for (const db::ReturnItemInput& line : input.items) {
        if (!(line.quantity > 0)) throw CommandError("Invalid quantity");
        if (line.unit_price < 0) throw CommandError("Invalid price");
        const auto found = sold.find(line.item_id);
        if (found == sold.end()) {
            throw CommandError(fmt::format("{} is not part of Order #{}", line.item_name, input.order_id));
        }
        double& earlier = taken[line.item_id];
        const double returnable = found->second - earlier;
        if (line.quantity > returnable) {
            throw CommandError(fmt::format("Cannot return {} of {}. Returnable: {}", number_text(line.quantity),
                                           line.item_name, number_text(std::max(returnable, 0.0))));
        }
        earlier += line.quantity;
    }
}

json tax_lines_json(const std::vector<ReturnTaxLine>& taxes) {
    json list = json::array();
    for (const ReturnTaxLine& tax : taxes) {
        list.push_back({{"tax_name", tax.tax_name}, {"tax_rate", tax.tax_rate}, {"tax_amount", tax.tax_amount}});
    }
    return list;
}

Answer returns_create(CommandContext& context, const Arguments& args) {
    const db::CreateReturnInput input = db::create_return_input_from_json(args.value("orderData"));
    const std::string return_date = local_date_today();

    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const auto payment_method = order_payment_method(*connection, input.order_id);
    if (!payment_method) throw CommandError("Order not found");
    check_returnable(*connection, input);

    double gross = -0.0;
    for (const db::ReturnItemInput& line : input.items) gross += line.quantity * line.unit_price;
    const auto order_taxes = db::fetch_all(
        *connection, "SELECT tax_name, tax_rate, tax_amount FROM order_taxes WHERE order_id = ?1 ORDER BY id ASC",
        {input.order_id}, db::order_tax_line_from_row);
    const std::vector<ReturnTaxLine> taxes = compute_return_taxes(gross, order_taxes);
    const double total = refund_total(gross, taxes);

    const std::int64_t return_id = db::insert_return(
        *connection, {input.order_id, return_date, input.return_type, total, input.reason, input.notes});
    for (const db::ReturnItemInput& line : input.items) {
        db::insert_return_item(*connection, {return_id, line.item_id, line.item_name, line.quantity, line.unit_price,
                                             line.quantity * line.unit_price});
        db::raise_stock_row(*connection, line.item_id, line.quantity);
    }
    db::set_order_status(*connection, input.order_id, input.return_type == "full" ? "returned" : "partial_return");
    if (*payment_method && db::is_paid_method(**payment_method) && total > 0) {
        db::insert_cash_flow(*connection, return_date, "OUT", db::k_sales_return_category, total,
                             db::refund_description(input.order_id, input.return_type, return_tax_lines(taxes)));
    }
    transaction.commit();
    return json{{"id", return_id}, {"taxes", tax_lines_json(taxes)}, {"total_amount", total}};
}

}  // namespace

const CommandFamily& returns_family() {
    using route::M;
    static const CommandFamily family = {
        {"returns_create",
         {arg::any("orderData")},
         returns_create,
         route::send_arg(M::post, "/api/returns", "orderData")},
        // The sales history reads the range's returns: a client terminal asks the server's.
        {"returns_get_by_date_range",
         {arg::text("startDate"), arg::text("endDate")},
         returns_get_by_date_range,
         route::get("/api/returns/range", route::range("startDate", "endDate"))},
        {"returns_get_by_order_id",
         {arg::integer("orderId")},
         returns_get_by_order_id,
         route::get("/api/returns/order/{orderId}")},
        {"returns_get_order_status", {arg::integer("orderId")}, returns_get_order_status, route::local()},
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
