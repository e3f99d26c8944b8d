/*
 * Checks a product list request field by field, then hands it to db::read_item_window as one
 * query. The checks throw at the first bad value, so the read starts only when all have passed.
 * The search and category texts go through as sent.
 */
#include "services/catalogue/item_window.h"

#include <fmt/format.h>

#include "db/reads/item_window_reads.h"
#include "db/stock_bands.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// Matches exactly, so "ASC" or an empty text is refused.
db::SortDirection checked_direction(const std::string& direction) {
    if (direction == "asc") return db::SortDirection::ascending;
    if (direction == "desc") return db::SortDirection::descending;
    throw CommandError(fmt::format("Unknown sort direction \"{}\": use asc or desc", direction));
}

}  // namespace

json item_window(db::Connection& connection, const ItemWindowRequest& request) {
    if (request.status != "" && request.status != "active" && request.status != "inactive") {
        throw CommandError(fmt::format(
            "Unknown product status \"{}\": use active, inactive or nothing", request.status));
    }
    // An empty level skips the lookup; a level that is given must name a band.
    if (!request.stock_level.empty() && !db::stock_band_named(request.stock_level)) {
        throw CommandError(fmt::format("Unknown stock level \"{}\": use out, low, ok or nothing",
                                       request.stock_level));
    }
    if (!db::is_item_window_sort(request.sort)) {
        throw CommandError(fmt::format("Products cannot be sorted by \"{}\"", request.sort));
    }
    const db::SortDirection direction = checked_direction(request.direction);
    if (request.offset < 0) throw CommandError("The offset cannot be negative");
    // Both ends are allowed: 1 and 500 pass, 0 and 501 do not.
    if (request.limit < 1 || request.limit > k_max_item_window_rows) {
        throw CommandError(
            fmt::format("The limit must be from 1 to {} rows", k_max_item_window_rows));
    }
    // The fields are filled by position, and several neighbours are texts, so a swapped pair could
    // go unnoticed by the compiler.
    return db::read_item_window(
        connection,
        db::ItemWindowQuery{request.search, request.category, request.status, request.stock_level,
                            request.sort, direction, request.offset, request.limit});
}

}  // namespace tillora
