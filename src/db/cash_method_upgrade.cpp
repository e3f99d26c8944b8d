/*
 * Works out from the description text of old cash-book rows which order or single sale each one
 * booked, and marks the row online where that order or sale was paid online. The rows are walked
 * by id, and each description goes either to a lookup by order id or to a search for a matching
 * sale. The set of sale ids already matched lives for the whole walk, so the order of the rows
 * decides which of two like rows gets which sale.
 */
#include "db/cash_method_upgrade.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/query.h"
#include "db/reads/cash_book_links.h"
#include "db/writes/cash_writes.h"

namespace tillora::db {
namespace {

struct BookedRow {
    std::int64_t id = 0;
    std::string category;
    std::string date;
    double amount = 0.0;
    std::string description;
};

struct SingleSale {
    std::int64_t id = 0;
    std::string item_name;
    double quantity = 0.0;
    std::string payment_method;
};

// The text as an older release wrote a quantity: the shortest digits that read back as it.
bool reads_as(std::string_view text, double quantity) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number has to use up the whole text, so "2 kg" does not pass for 2, and an empty text
    // fails with an error code.
    return error == std::errc() && end == text.data() + text.size() && value == quantity;
}

// None stands for three cases: text that names no order, an order that is not stored, and an order
// whose method is NULL. The last makes an optional inside an optional, which value_or flattens.
std::optional<std::string> order_method(Connection& connection, std::string_view description) {
    const std::optional<std::int64_t> order = described_order_id(description);
    if (!order) return std::nullopt;
    return fetch_optional(connection, "SELECT payment_method FROM orders WHERE id = ?1", {*order},
                          [](const Row& row) { return row.opt_text("payment_method"); })
        .value_or(std::nullopt);
}

std::optional<std::string> sale_method(Connection& connection, const BookedRow& row,
                                       std::set<std::int64_t>& claimed) {
    const auto sales = fetch_all(
        connection,
        "SELECT s.id, i.name, s.quantity, s.payment_method FROM sales s JOIN items i ON "
        "s.item_id = i.id WHERE s.date = ?1 AND s.order_id IS NULL AND s.total_amount = ?2 AND "
        "s.payment_method IN ('cash', 'online') ORDER BY s.id",
        {row.date, row.amount}, [](const Row& sale) {
            return SingleSale{sale.integer("id"), sale.text("name"), sale.real("quantity"),
                              sale.text("payment_method")};
        });
    for (const SingleSale& sale : sales) {
        const std::string head = "Sale: " + sale.item_name + " x ";
        const std::string_view text = row.description;
        // The text is compared with a head built from the sale's own item name, not split at " x
        // ", so an item called "Box x 6" still matches. For "Sale: Tea x 2.5" the head "Sale: Tea
        // x " leaves "2.5" to compare with the quantity.
        if (claimed.count(sale.id) || !text.starts_with(head) ||
            !reads_as(text.substr(head.size()), sale.quantity)) {
            continue;
        }
        // Of two equal sales, the first cash and the second online, the first row claims the cash
        // one and the second row is left the online one.
        claimed.insert(sale.id);
        return sale.payment_method;
    }
    return std::nullopt;
}

}  // namespace

void fill_cash_flow_payment_methods(Connection& connection) {
    const auto rows = fetch_all(
        connection,
        "SELECT id, category, date, amount, description FROM cash_flow WHERE description IS NOT "
        "NULL AND ((category = ?1 AND type = 'IN') OR (category = ?2 AND type = 'OUT')) ORDER BY "
        "id",
        {k_sales_category, k_sales_return_category}, [](const Row& row) {
            return BookedRow{row.integer("id"), row.text("category"), row.text("date"),
                             row.real("amount"), row.text("description")};
        });
    constexpr std::string_view k_refund_prefix = "Refund for ";
    std::set<std::int64_t> claimed;
    for (const BookedRow& row : rows) {
        const std::string_view text = row.description;
        std::optional<std::string> method;
        if (row.category == k_sales_return_category) {
            if (text.starts_with(k_refund_prefix))
                method = order_method(connection, text.substr(k_refund_prefix.size()));
        } else if (text.starts_with("Sale: ")) {
            method = sale_method(connection, row, claimed);
        } else {
            method = order_method(connection, text);
        }
        // An empty method equals no text, so a row without a match is left as it is, just like one
        // found to be cash.
        if (method == k_online_method)
            set_cash_flow_payment_method(connection, row.id, k_online_method);
    }
}

}  // namespace tillora::db
