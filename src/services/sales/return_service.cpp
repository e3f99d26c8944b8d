#include "services/sales/return_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "db/cash_book_links.h"
#include "db/credit_orders.h"
#include "db/item_stock.h"
#include "db/query.h"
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

struct ReturnedOrder {
    std::optional<std::string> payment_method;  // NULL or a value that is not text counts as none
    double discount_percent = 0.0;              // NULL counts as 0
    double owed = 0.0;                          // what a credit order still owes
};

std::optional<ReturnedOrder> returned_order(db::Connection& connection, std::int64_t order_id) {
    static const std::string sql = fmt::format(
        "SELECT o.id, o.payment_method, o.discount_percent, {} as owed FROM orders o WHERE o.id = "
        "?1",
        db::k_owed_joined);
    return db::fetch_optional(
        connection, sql, {order_id}, [](const db::Row& row) {
            ReturnedOrder order{std::nullopt, row.opt_real("discount_percent").value_or(0.0),
                                row.opt_real("owed").value_or(0.0)};
            const int column = row.index_of("payment_method");
            if (row.storage_class(column) == SQLITE_TEXT)
                order.payment_method = row.opt_text_at(column);
            return order;
        });
}

// What a return may take back of one product of the order.
struct SoldProduct {
    std::optional<std::string> name;  // the product's name, none once it is gone
    double quantity = 0.0;            // over all its lines, less what was returned before
    double unit_price = 0.0;  // the highest a unit of it was paid on any of its lines
    double paid = 0.0;      // the goods (quantity x unit price) of its lines, after their discounts
    double refunded = 0.0;  // the goods that earlier returns took back
};

std::map<std::int64_t, SoldProduct> sold_products(db::Connection& connection, std::int64_t order_id,
                                                  double discount_percent) {
    std::map<std::int64_t, SoldProduct> products;
    for (const db::SoldLine& line : db::read_sold_lines(connection, order_id)) {
        SoldProduct& product = products[line.item_id];
        product.name = line.item_name;
        product.quantity += line.quantity;
        if (!(line.quantity > 0)) continue;
        const double unit_price =
            paid_unit_price(line.total_amount, line.quantity, discount_percent);
        product.unit_price = std::max(product.unit_price, unit_price);
        product.paid += line.quantity * unit_price;
    }
    for (const db::ReturnedItemTotal& total : db::read_returned_item_totals(connection, order_id)) {
        auto found = products.find(total.item_id);
        if (found == products.end()) continue;
        found->second.quantity -= total.returned_quantity;
        found->second.refunded += total.returned_amount;
    }
    return products;
}

// The name a refusal gives the returned line: its product's, as the order and the catalogue know
// it, since a peer may send no name or another one; the sent name only when the product is gone,
// and its id when that is empty too.
std::string line_name(db::Connection& connection, const db::ReturnItemInput& line,
                      const SoldProduct* product) {
    std::optional<std::string> name =
        product ? product->name : db::read_item_name(connection, line.item_id);
    if (name && !name->empty()) return *name;
    if (!line.item_name.empty()) return line.item_name;
    return fmt::format("Item #{}", line.item_id);
}

// Refuses a return that takes back more than the order still holds or refunds more than it
// took; nothing is written yet. Goods are compared at the cent, as the refund is booked.
void check_returnable(db::Connection& connection, const db::CreateReturnInput& input,
                      double discount_percent) {
    if (input.items.empty()) throw CommandError("Return must have at least one item");
    std::map<std::int64_t, SoldProduct> sold =
        sold_products(connection, input.order_id, discount_percent);
    for (const db::ReturnItemInput& line : input.items) {
        if (!(line.quantity > 0)) throw CommandError("Invalid quantity");
        if (line.unit_price < 0) throw CommandError("Invalid price");
        const auto found = sold.find(line.item_id);
        if (found == sold.end()) {
            throw CommandError(fmt::format("{} is not part of Order #{}",
                                           line_name(connection, line, nullptr), input.order_id));
        }
        SoldProduct& product = found->second;
        const std::string name = line_name(connection, line, &product);
        if (line.quantity > product.quantity) {
            throw CommandError(fmt::format("Cannot return {} of {}. Returnable: {}",
                                           number_text(line.quantity), name,
                                           number_text(std::max(product.quantity, 0.0))));
        }
        if (line.unit_price > product.unit_price) {
            throw CommandError(fmt::format("Cannot refund {} at {} per unit. Paid per unit: {}",
                                           name, number_text(line.unit_price),
                                           number_text(round_refund_cents(product.unit_price))));
        }
        const double goods = line.quantity * line.unit_price;
        if (round_refund_cents(product.refunded + goods) > round_refund_cents(product.paid)) {
            const double left = std::max(round_refund_cents(product.paid - product.refunded), 0.0);
            throw CommandError(
                fmt::format("Cannot refund {} for more than Order #{} took. Left to refund before "
                            "tax: {}",
                            name, input.order_id, number_text(left)));
        }
        product.quantity -= line.quantity;
        product.refunded += goods;
    }
}

// What of the refund goes back in cash. A paid order gets all of it. A credit order first owes
// less by the refund, as the goods brought back need no paying; only what the customer paid
// beyond what the kept goods cost goes back in cash. Compared at the cent, so the noise of part
// payments neither leaves a debt of a fraction of a cent nor books one in the cash book.
double settle_refund(db::Connection& connection, std::int64_t order_id, const ReturnedOrder& order,
                     double refund) {
    if (!order.payment_method) return 0.0;
    if (db::is_paid_method(*order.payment_method)) return refund;
    if (*order.payment_method != "credit") return 0.0;
    const double owed_cents = std::round(order.owed * 100);
    const double refund_cents = std::round(refund * 100);
    db::set_amount_owed(connection, order_id, std::max(owed_cents - refund_cents, 0.0) / 100);
    return std::max(refund_cents - owed_cents, 0.0) / 100;
}

// A paid order's refund leaves by the way it was paid; a credit order's overpayment was paid in
// cash, and goes back from the drawer.
std::string_view refund_method(const ReturnedOrder& order) {
    if (order.payment_method && db::is_paid_method(*order.payment_method))
        return *order.payment_method;
    return db::k_drawer_method;
}

}  // namespace

CreatedReturn record_return(db::Connection& connection, const db::CreateReturnInput& input,
                            std::string_view return_date) {
    const std::optional<ReturnedOrder> order = returned_order(connection, input.order_id);
    if (!order) throw CommandError("Order not found");
    check_returnable(connection, input, order->discount_percent);

    double gross = -0.0;
    for (const db::ReturnItemInput& line : input.items) gross += line.quantity * line.unit_price;
    const auto order_taxes = db::fetch_all(connection,
                                           "SELECT tax_name, tax_rate, tax_amount FROM order_taxes "
                                           "WHERE order_id = ?1 ORDER BY id ASC",
                                           {input.order_id}, db::order_tax_line_from_row);
    const std::vector<ReturnTaxLine> taxes = compute_return_taxes(gross, order_taxes);
    const double total = refund_total(gross, taxes);

    const std::int64_t return_id = db::insert_return(
        connection,
        {input.order_id, return_date, input.return_type, total, input.reason, input.notes});
    for (const db::ReturnItemInput& line : input.items) {
        db::insert_return_item(connection, {return_id, line.item_id, line.item_name, line.quantity,
                                            line.unit_price, line.quantity * line.unit_price});
        db::raise_stock_row(connection, line.item_id, line.quantity);
    }
    db::set_order_status(connection, input.order_id,
                         input.return_type == "full" ? "returned" : "partial_return");
    const double cash_refund = settle_refund(connection, input.order_id, *order, total);
    if (cash_refund > 0) {
        db::insert_cash_flow(
            connection, return_date, "OUT", db::k_sales_return_category, cash_refund,
            db::refund_description(input.order_id, input.return_type, return_tax_lines(taxes)),
            refund_method(*order));
    }
    return {return_id, taxes, total, cash_refund};
}

CreatedReturn create_return(db::Connection& connection, const db::CreateReturnInput& input) {
    const std::string return_date = local_date_today();
    db::Transaction transaction(connection);
    const CreatedReturn created = record_return(connection, input, return_date);
    transaction.commit();
    return created;
}

}  // namespace tillora
