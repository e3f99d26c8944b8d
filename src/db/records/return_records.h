#pragma once
// Return records. Fields are declared once in record_fields; `OrderReturn` and
// `ReturnWithOrder` extend the field list of `ReturnEntry`. Readers and writers follow the rules of
// record.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/records/record.h"
#include "db/row.h"

namespace tillora::db {

// One row of `returns`.
struct ReturnEntry {
    std::int64_t id = 0;
    std::int64_t order_id = 0;
    std::string return_date;
    std::string return_type;
    double total_amount = 0.0;
    std::optional<std::string> reason;
    std::optional<std::string> notes;
    std::optional<std::string> created_at;
};

template <>
inline constexpr auto record_fields<ReturnEntry> = std::make_tuple(
    field("id", &ReturnEntry::id), field("order_id", &ReturnEntry::order_id),
    field("return_date", &ReturnEntry::return_date),
    field("return_type", &ReturnEntry::return_type),
    field("total_amount", &ReturnEntry::total_amount), field("reason", &ReturnEntry::reason),
    field("notes", &ReturnEntry::notes), field("created_at", &ReturnEntry::created_at));

// A return with a summary of its lines ("Bread x2.0,Cake x1.0"), absent without lines.
struct OrderReturn : ReturnEntry {
    std::optional<std::string> items_summary;
};

template <>
inline constexpr auto record_fields<OrderReturn> =
    std::tuple_cat(record_fields<ReturnEntry>,
                   std::make_tuple(field("items_summary", &OrderReturn::items_summary)));

// A return with its order's id and customer name.
struct ReturnWithOrder : ReturnEntry {
    std::int64_t original_order_id = 0;
    std::optional<std::string> customer_name;
};

template <>
inline constexpr auto record_fields<ReturnWithOrder> =
    std::tuple_cat(record_fields<ReturnEntry>,
                   std::make_tuple(field("original_order_id", &ReturnWithOrder::original_order_id),
                                   field("customer_name", &ReturnWithOrder::customer_name)));

// One row of `return_items`.
struct ReturnItem {
    std::int64_t id = 0;
    std::int64_t return_id = 0;
    std::int64_t item_id = 0;
    std::string item_name;
    double quantity = 0.0;
    double unit_price = 0.0;
    double total_amount = 0.0;
};

template <>
inline constexpr auto record_fields<ReturnItem> = std::make_tuple(
    field("id", &ReturnItem::id), field("return_id", &ReturnItem::return_id),
    field("item_id", &ReturnItem::item_id), field("item_name", &ReturnItem::item_name),
    field("quantity", &ReturnItem::quantity), field("unit_price", &ReturnItem::unit_price),
    field("total_amount", &ReturnItem::total_amount));

// What has been returned so far of one product of an order.
struct ReturnedItemTotal {
    std::int64_t item_id = 0;
    std::string item_name;
    double returned_quantity = 0.0;
    double returned_amount = 0.0;
};

template <>
inline constexpr auto record_fields<ReturnedItemTotal> =
    std::make_tuple(field("item_id", &ReturnedItemTotal::item_id),
                    field("item_name", &ReturnedItemTotal::item_name),
                    field("returned_quantity", &ReturnedItemTotal::returned_quantity),
                    field("returned_amount", &ReturnedItemTotal::returned_amount));

// The returns of a date range.
struct ReturnStats {
    std::int64_t total_returns = 0;
    std::optional<double> total_refunded;
    std::int64_t full_returns = 0;
    std::int64_t partial_returns = 0;
};

template <>
inline constexpr auto record_fields<ReturnStats> =
    std::make_tuple(field("total_returns", &ReturnStats::total_returns),
                    field("total_refunded", &ReturnStats::total_refunded),
                    field("full_returns", &ReturnStats::full_returns),
                    field("partial_returns", &ReturnStats::partial_returns));

// The refunds of one order; the command reads the single column `total_returned` itself.
struct ReturnedTotal {
    std::optional<double> total_returned;
};

template <>
inline constexpr auto record_fields<ReturnedTotal> =
    std::make_tuple(field("total_returned", &ReturnedTotal::total_returned));

// ---- named operations -------------------------------------------------------------------------

inline ReturnEntry return_entry_from_row(const Row& row) {
    return record_from_row<ReturnEntry>(row);
}

// `ReturnWithItems` (value form): the eight `ReturnEntry` keys plus `items`, the line objects in
// the given order (ascending id); an empty array without lines.
json return_with_items_to_json(const ReturnEntry& entry, const std::vector<ReturnItem>& items);

inline OrderReturn order_return_from_row(const Row& row) {
    return record_from_row<OrderReturn>(row);
}
inline json order_return_to_json(const OrderReturn& entry) { return record_to_json(entry); }

inline ReturnWithOrder return_with_order_from_row(const Row& row) {
    return record_from_row<ReturnWithOrder>(row);
}

inline ReturnItem return_item_from_row(const Row& row) { return record_from_row<ReturnItem>(row); }

inline ReturnedItemTotal returned_item_total_from_row(const Row& row) {
    return record_from_row<ReturnedItemTotal>(row);
}
inline json returned_item_total_to_json(const ReturnedItemTotal& total) {
    return record_to_json(total);
}

inline ReturnStats return_stats_from_row(const Row& row) {
    return record_from_row<ReturnStats>(row);
}
inline json return_stats_to_json(const ReturnStats& stats) { return record_to_json(stats); }

// Text form (`returns_get_order_status`): {"total_returned":...}.
inline std::string returned_total_to_json_text(const ReturnedTotal& total) {
    return record_to_json_text(total);
}

}  // namespace tillora::db
