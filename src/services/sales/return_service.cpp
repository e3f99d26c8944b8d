#include "services/sales/return_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "db/credit_orders.h"
#include "db/item_stock.h"
#include "db/query.h"
#include "db/read_transaction.h"
#include "db/reads/cash_book_links.h"
#include "db/reads/return_reads.h"
#include "db/records/order_records.h"
#include "db/records/return_records.h"
#include "db/writes/cash_writes.h"
#include "db/writes/order_writes.h"
#include "db/writes/return_writes.h"
#include "db/writes/stock_writes.h"
#include "services/sales/cash_book_texts.h"
#include "util/cents.h"
#include "util/command_error.h"
#include "util/local_date.h"
#include "util/number_text.h"

namespace tillora {
namespace {

struct ReturnedOrder {
    std::optional<std::string> payment_method;  // NULL or a value that is not text counts as none
    double discount_percent = 0.0;              // NULL counts as 0
    double owed = 0.0;                          // what a credit order still owes
    double goods = 0.0;               // what its goods took after the order's discount, before tax
    double taken = 0.0;               // what it took, tax included
    double refunded = 0.0;            // what its returns refunded so far, tax included
    std::int64_t returned_lines = 0;  // the lines of its returns so far
};

std::optional<ReturnedOrder> returned_order(db::Connection& connection, std::int64_t order_id) {
    static const std::string sql = fmt::format(
        "SELECT o.id, o.payment_method, o.discount_percent, {} as owed, o.subtotal - "
        "COALESCE(o.discount_amount, 0) as goods, o.total_amount as taken, (SELECT "
        "COALESCE(SUM(r.total_amount), 0.0) FROM returns r WHERE r.order_id = o.id) as refunded, "
        "(SELECT COUNT(*) FROM return_items ri JOIN returns r ON r.id = ri.return_id WHERE "
        "r.order_id = o.id) as returned_lines FROM orders o WHERE o.id = ?1",
        db::k_owed_joined);
    return db::fetch_optional(connection, sql, {order_id}, [](const db::Row& row) {
        ReturnedOrder order{std::nullopt,
                            row.opt_real("discount_percent").value_or(0.0),
                            row.opt_real("owed").value_or(0.0),
                            row.opt_real("goods").value_or(0.0),
                            row.opt_real("taken").value_or(0.0),
                            row.opt_real("refunded").value_or(0.0),
                            row.opt_integer("returned_lines").value_or(0)};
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
    double unit_price = 0.0;          // the highest a unit of it was paid on any of its lines
    double paid = 0.0;      // the goods (quantity x unit price) of its lines, after their discounts
    double refunded = 0.0;  // the goods that earlier returns took back
};

struct SoldGoods {
    std::map<std::int64_t, SoldProduct> products;
    std::int64_t lines = 0;
};

SoldGoods sold_goods(db::Connection& connection, std::int64_t order_id, double discount_percent) {
    SoldGoods sold;
    for (const db::SoldLine& line : db::read_sold_lines(connection, order_id)) {
        ++sold.lines;
        SoldProduct& product = sold.products[line.item_id];
        product.name = line.item_name;
        product.quantity += line.quantity;
        if (!(line.quantity > 0)) continue;
        const double unit_price =
            paid_unit_price(line.total_amount, line.quantity, discount_percent);
        product.unit_price = std::max(product.unit_price, unit_price);
        product.paid += line.quantity * unit_price;
    }
    for (const db::ReturnedItemTotal& total : db::read_returned_item_totals(connection, order_id)) {
        auto found = sold.products.find(total.item_id);
        if (found == sold.products.end()) continue;
        found->second.quantity -= total.returned_quantity;
        found->second.refunded += total.returned_amount;
    }
    return sold;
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

// Quantities are stored at 3 places: less than half a thousandth left is nothing left.
bool nothing_left(const std::map<std::int64_t, SoldProduct>& products) {
    return std::all_of(products.begin(), products.end(),
                       [](const auto& entry) { return entry.second.quantity < 0.0005; });
}

// Refuses a line that takes back more of its product than the order still holds, or at a higher
// price than a unit was paid, or (unless the return takes back all that is left) more of the
// product's goods than its lines were paid; nothing is written yet. Answers whether the return
// takes back every unit the order has left.
bool check_lines(db::Connection& connection, const db::CreateReturnInput& input, SoldGoods& sold,
                 const std::vector<double>& line_goods) {
    if (input.items.empty()) throw CommandError("Return must have at least one item");
    std::vector<std::string> names;
    for (const db::ReturnItemInput& line : input.items) {
        if (!(line.quantity > 0)) throw CommandError("Invalid quantity");
        if (line.unit_price < 0) throw CommandError("Invalid price");
        const auto found = sold.products.find(line.item_id);
        if (found == sold.products.end()) {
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
                                           number_text(round_to_cents(product.unit_price))));
        }
        product.quantity -= line.quantity;
        names.push_back(name);
    }
    const bool all_back = nothing_left(sold.products);
    if (all_back) return true;
    // The goods of a product sold on two lines at two prices, checked against what its lines
    // were paid, so that it is not refunded at the higher price throughout.
    for (size_t i = 0; i < input.items.size(); ++i) {
        SoldProduct& product = sold.products[input.items[i].item_id];
        if (round_to_cents(product.refunded + line_goods[i]) > round_to_cents(product.paid)) {
            const double left = std::max(round_to_cents(product.paid - product.refunded), 0.0);
            throw CommandError(
                fmt::format("Cannot refund {} for more than Order #{} took. Left to refund before "
                            "tax: {}",
                            names[i], input.order_id, number_text(left)));
        }
        product.refunded += line_goods[i];
    }
    return false;
}

// A return of all that is left whose lines' goods lie within the rounding of the figures they
// were worked from (half a cent for each line of the order, of its returns, of this return, and
// its discount) refunds the rest exactly; one priced lower than paid keeps its own figures.
bool is_the_rest(const RefundFigures& refund, const ReturnedOrder& order, std::int64_t sold_lines,
                 double goods_left) {
    const auto figures =
        static_cast<double>(sold_lines + order.returned_lines +
                            static_cast<std::int64_t>(refund.line_goods.size()) + 1);
    return std::fabs(refund.goods - goods_left) <= 0.005 * figures + 1e-9;
}

// The refund of the return, checked against the order: its lines and, with the order's earlier
// returns, no more than the order took, tax included. Nothing is written.
RefundFigures checked_refund(db::Connection& connection, const db::CreateReturnInput& input,
                             const ReturnedOrder& order) {
    SoldGoods sold = sold_goods(connection, input.order_id, order.discount_percent);
    double goods_refunded = 0.0;
    for (const auto& entry : sold.products) goods_refunded += entry.second.refunded;
    std::vector<double> values;
    for (const db::ReturnItemInput& line : input.items)
        values.push_back(line.quantity * line.unit_price);
    const auto order_taxes = db::fetch_all(connection,
                                           "SELECT tax_name, tax_rate, tax_amount FROM order_taxes "
                                           "WHERE order_id = ?1 ORDER BY id ASC",
                                           {input.order_id}, db::order_tax_line_from_row);
    RefundFigures refund = work_refund(values, order_taxes);
    const bool all_back = check_lines(connection, input, sold, refund.line_goods);

    const double goods_left = round_to_cents(order.goods - goods_refunded);
    const double left = std::max(round_to_cents(order.taken - order.refunded), 0.0);
    if (all_back && is_the_rest(refund, order, sold.lines, goods_left))
        take_the_rest(refund, order_taxes, goods_refunded, goods_left, left);
    if (refund.total_amount > left) {
        throw CommandError(
            fmt::format("Cannot refund {} on Order #{}: it took {} and {} is left to refund",
                        number_text(refund.total_amount), input.order_id,
                        number_text(round_to_cents(order.taken)), number_text(left)));
    }
    return refund;
}

// What of the refund goes back in cash. A paid order gets all of it. A credit order first owes
// less by the refund, as the goods brought back need no paying; only what the customer paid
// beyond what the kept goods cost goes back in cash, so a settled credit order gets it all.
double settle_refund(db::Connection& connection, std::int64_t order_id, const ReturnedOrder& order,
                     double refund) {
    if (!order.payment_method) return 0.0;
    if (is_paid_method(*order.payment_method)) return refund;
    if (*order.payment_method != "credit") return 0.0;
    const double owed = round_to_cents(order.owed);
    db::set_amount_owed(connection, order_id, std::max(round_to_cents(owed - refund), 0.0));
    return std::max(round_to_cents(refund - owed), 0.0);
}

// The return with its quantities at 3 places, as they are stored.
db::CreateReturnInput taken_in(db::CreateReturnInput input) {
    for (db::ReturnItemInput& line : input.items) line.quantity = round_quantity(line.quantity);
    return input;
}

ReturnedOrder order_of(db::Connection& connection, const db::CreateReturnInput& input) {
    std::optional<ReturnedOrder> order = returned_order(connection, input.order_id);
    if (!order) throw CommandError("Order not found");
    return *order;
}

// A paid order's refund leaves by the way it was paid; a credit order's overpayment was paid in
// cash, and goes back from the drawer.
std::string_view refund_method(const ReturnedOrder& order) {
    if (order.payment_method && is_paid_method(*order.payment_method)) return *order.payment_method;
    return db::k_drawer_method;
}

}  // namespace

json return_taxes_json(const std::vector<ReturnTaxLine>& taxes) {
    json list = json::array();
    for (const ReturnTaxLine& tax : taxes) {
        list.push_back({{"tax_name", tax.tax_name},
                        {"tax_rate", tax.tax_rate},
                        {"tax_amount", tax.tax_amount}});
    }
    return list;
}

json refund_preview_json(const db::CreateReturnInput& input, const RefundFigures& refund) {
    json items = json::array();
    for (size_t i = 0; i < input.items.size(); ++i) {
        const db::ReturnItemInput& line = input.items[i];
        items.push_back({{"item_id", line.item_id},
                         {"quantity", round_quantity(line.quantity)},
                         {"unit_price", line.unit_price},
                         {"total_amount", refund.line_goods[i]}});
    }
    return {{"goods", refund.goods},
            {"items", std::move(items)},
            {"taxes", return_taxes_json(refund.taxes)},
            {"total_amount", refund.total_amount}};
}

RefundFigures preview_return(db::Connection& connection, const db::CreateReturnInput& sent) {
    const db::CreateReturnInput input = taken_in(sent);
    db::ReadTransaction transaction(connection);
    return checked_refund(connection, input, order_of(connection, input));
}

CreatedReturn record_return(db::Connection& connection, const db::CreateReturnInput& sent,
                            std::string_view return_date) {
    const db::CreateReturnInput input = taken_in(sent);
    const ReturnedOrder order = order_of(connection, input);
    const RefundFigures refund = checked_refund(connection, input, order);
    const std::vector<ReturnTaxLine>& taxes = refund.taxes;
    const double total = refund.total_amount;

    const std::int64_t return_id = db::insert_return(
        connection,
        {input.order_id, return_date, input.return_type, total, input.reason, input.notes});
    for (size_t i = 0; i < input.items.size(); ++i) {
        const db::ReturnItemInput& line = input.items[i];
        db::insert_return_item(connection, {return_id, line.item_id, line.item_name, line.quantity,
                                            line.unit_price, refund.line_goods[i]});
        db::raise_stock_row(connection, line.item_id, line.quantity);
    }
    db::set_order_status(connection, input.order_id,
                         input.return_type == "full" ? "returned" : "partial_return");
    const double cash_refund = settle_refund(connection, input.order_id, order, total);
    if (cash_refund > 0) {
        db::insert_cash_flow(
            connection, return_date, "OUT", db::k_sales_return_category, cash_refund,
            refund_description(input.order_id, input.return_type, return_tax_lines(taxes)),
            refund_method(order));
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
