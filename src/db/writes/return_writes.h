#pragma once
// The inserts of returns and their lines, beside the order inserts. Each is one statement on a
// connection whose transaction the caller holds; a failure throws CommandError with the
// database's message, a figure beyond the bound of stored_amounts.h k_quantity_too_large (a
// line's quantity) or k_amount_too_large.

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/connection.h"

namespace tillora::db {

struct ReturnRow {
    std::int64_t order_id = 0;
    std::string_view return_date;
    std::string_view return_type;
    double total_amount = 0.0;
    std::optional<std::string_view> reason;
    std::optional<std::string_view> notes;
};

// Answers the new return's id.
std::int64_t insert_return(Connection& connection, const ReturnRow& entry);

struct ReturnItemRow {
    std::int64_t return_id = 0;
    std::int64_t item_id = 0;
    std::string_view item_name;
    double quantity = 0.0;
    double unit_price = 0.0;
    double total_amount = 0.0;
};

void insert_return_item(Connection& connection, const ReturnItemRow& item);

}  // namespace tillora::db
