#pragma once
// The sales history's windowed read, shared by the terminal's command and the LAN route, so that
// a standalone till and a client terminal get the same answer from the same reads:
//
//   {"figures": {...}, "orders": [...], "returns": {...}, "total": N}
//
// `orders` holds at most `limit` orders of the range and filters in the asked order from
// `offset` on, each as the range's whole list gives it; `total` counts every order of the range
// and filters. The window that starts a list (offset 0) also carries what the page shows above
// its table: `figures` {active, by_method {cash, credit, online}, items, net_sales, partial,
// returned}, net_sales being the book's (services/reports/book_figures.h), and `returns`, the
// range's return summary. The windows further down carry only `orders` and `total`.
//
// Everything is read in one read transaction. Arguments are checked before anything is read and
// refused with InputRefusal or CommandError naming the bad value.

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.h"

namespace tillora {

// The most orders one window holds.
constexpr std::int64_t k_max_order_window = 500;

struct OrderWindowRequest {
    std::string start;
    std::string end;
    std::optional<std::string> payment_method;  // absent or empty: every method
    std::optional<std::string> customer;        // a customer's decimal id, "walk-in", or absent
    std::optional<std::string> sort;            // a list column; absent or empty: "date"
    std::optional<std::string> direction;       // "asc" or "desc"; absent or empty: "desc"
    std::int64_t offset = 0;
    std::int64_t limit = 0;
};

// The answer's JSON text.
std::string order_window_answer(db::Connection& connection, const OrderWindowRequest& request);

}  // namespace tillora
