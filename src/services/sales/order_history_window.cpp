/*
 * Turns the raw arguments into typed values or a refusal first, then reads inside one snapshot and
 * puts the answer together as text around pieces that are already JSON. One range value goes to
 * the counts and to the list, so both speak of the same orders. Offset 0 is tested twice, as the
 * extra parts stand on both sides of the orders.
 */
#include "services/sales/order_history_window.h"

#include <fmt/format.h>

#include "db/read_transaction.h"
#include "db/reads/order_window_reads.h"
#include "db/reads/report_reads.h"
#include "services/reports/day_figures.h"
#include "services/reports/report_data.h"
#include "util/command_error.h"
#include "util/json_writer.h"

namespace tillora {
namespace {

// An empty text counts as absent, as a client terminal sends an absent argument.
db::OrderSort checked_sort(const std::optional<std::string>& sort) {
    if (!sort || sort->empty()) return db::OrderSort::date;
    // Only the enum value goes on to the read; the text that was sent is used no further than this
    // lookup and the refusal.
    if (const auto known = db::order_sort_named(*sort)) return *known;
    throw InputRefusal(
        fmt::format("Invalid sort: {} (expected date, id, created_at, customer_name, item_count, "
                    "total_amount or payment_method)",
                    *sort));
}

db::SortDirection checked_direction(const std::optional<std::string>& direction) {
    if (!direction || direction->empty() || *direction == "desc") {
        return db::SortDirection::descending;
    }
    if (*direction == "asc") return db::SortDirection::ascending;
    throw InputRefusal(fmt::format("Invalid direction: {} (expected asc or desc)", *direction));
}

void check_bounds(const OrderWindowRequest& request) {
    if (request.offset < 0) {
        throw InputRefusal(fmt::format("Invalid offset: {} (expected 0 or more)", request.offset));
    }
    // A request starts with limit 0, which is refused, so the caller has to set one: 500 passes,
    // 501 does not.
    if (request.limit < 1 || request.limit > k_max_order_window) {
        throw InputRefusal(
            fmt::format("Invalid limit: {} (expected 1 to {})", request.limit, k_max_order_window));
    }
}

// The total takes in the returned orders, so 12 orders with 2 returned give 10 active.
json figures_json(const db::OrderRangeCounts& counts, double net_sales) {
    return json{{"active", counts.total - counts.returned},
                {"by_method",
                 {{"cash", counts.cash}, {"credit", counts.credit}, {"online", counts.online}}},
                {"items", counts.items},
                {"net_sales", net_sales},
                {"partial", counts.partial},
                {"returned", counts.returned}};
}

}  // namespace

std::string order_window_answer(db::Connection& connection, const OrderWindowRequest& request) {
    require_report_date(request.start);
    require_report_date(request.end);
    const BookFilter filter = history_filter(request.payment_method, request.customer);
    const db::OrderSort sort = checked_sort(request.sort);
    const db::SortDirection direction = checked_direction(request.direction);
    check_bounds(request);

    const db::OrderRange range{request.start, request.end, filter.payment_method,
                               filter.customer_id};
    // Held until the return: an order stored between two of the reads would otherwise show in one
    // part of the answer and not in another.
    db::ReadTransaction snapshot(connection);
    std::string out = "{";
    std::int64_t total = 0;
    if (request.offset == 0) {
        const db::OrderRangeCounts counts = db::read_order_range_counts(connection, range);
        const double net_sales = book_net_sales(connection, request.start, request.end, filter);
        out += "\"figures\":" + write_json(figures_json(counts, net_sales)) + ",";
        total = counts.total;
    } else {
        // The counts above bring the total with them; further down the list it is asked for alone,
        // which spares the figures.
        total = db::read_order_range_total(connection, range);
    }
    out += "\"orders\":" +
           db::order_window_text(connection, range, sort, direction, request.offset, request.limit);
    if (request.offset == 0) {
        // The summary is given the two dates only, so the payment method and customer filters do
        // not narrow it.
        out += ",\"returns\":" +
               write_json(db::return_summary(connection, request.start, request.end));
    }
    // The doubled brace prints as one and closes the object: a total of 7 ends the text with
    // "total":7}.
    out += fmt::format(",\"total\":{}}}", total);
    return out;
}

}  // namespace tillora
