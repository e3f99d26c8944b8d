#pragma once
// Order and sale records. Fields are declared once in record_fields; records that
// repeat another's leading fields derive from it and extend its field list, so the shared part is
// declared once too. Readers and writers follow the rules of record.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/records/record.h"
#include "db/row.h"

namespace tillora::db {

// Fields 1 to 18 of `Order` (`id` to `amount_owed`): the whole of `CustomerOrder`.
struct OrderBase {
    std::int64_t id = 0;
    std::string date;
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> payment_method;
    double subtotal = 0.0;
    double total_amount = 0.0;
    std::int64_t item_count = 0;
    std::optional<std::string> notes;
    std::optional<std::string> status;
    std::optional<double> discount_percent;
    std::optional<double> discount_amount;
    std::optional<std::string> tax_name;
    std::optional<double> tax_rate;
    std::optional<double> tax_amount;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::optional<std::string> customer_name;
    // What a credit order still owes once a payment or a return lowered it; absent while it owes
    // its whole `total_amount`, which stays what the order sold.
    std::optional<double> amount_owed;
};

template <>
inline constexpr auto record_fields<OrderBase> = std::make_tuple(
    field("id", &OrderBase::id), field("date", &OrderBase::date),
    field("customer_id", &OrderBase::customer_id),
    field("payment_method", &OrderBase::payment_method), field("subtotal", &OrderBase::subtotal),
    field("total_amount", &OrderBase::total_amount), field("item_count", &OrderBase::item_count),
    field("notes", &OrderBase::notes), field("status", &OrderBase::status),
    field("discount_percent", &OrderBase::discount_percent),
    field("discount_amount", &OrderBase::discount_amount), field("tax_name", &OrderBase::tax_name),
    field("tax_rate", &OrderBase::tax_rate), field("tax_amount", &OrderBase::tax_amount),
    field("created_at", &OrderBase::created_at), field("updated_at", &OrderBase::updated_at),
    field("customer_name", &OrderBase::customer_name),
    field("amount_owed", &OrderBase::amount_owed));

// An order of a customer's credit list: fields 1 to 18 of `Order`.
struct CustomerOrder : OrderBase {};

template <>
inline constexpr auto record_fields<CustomerOrder> = record_fields<OrderBase>;

// One `orders` row with its customer's name and phone.
struct Order : OrderBase {
    std::optional<std::string> customer_phone;
};

template <>
inline constexpr auto record_fields<Order> = std::tuple_cat(
    record_fields<OrderBase>, std::make_tuple(field("customer_phone", &Order::customer_phone)));

// An `Order` with the number of its discounted lines.
struct OrderSummary : Order {
    std::int64_t item_discounts_count = 0;
};

template <>
inline constexpr auto record_fields<OrderSummary> = std::tuple_cat(
    record_fields<Order>,
    std::make_tuple(field("item_discounts_count", &OrderSummary::item_discounts_count)));

// Fields 1 to 16 of `OrderItem` and `SaleEntry` (`id` to `unit_type`): a `sales` row with its
// item's name, category and unit.
struct SaleLineBase {
    std::int64_t id = 0;
    std::int64_t item_id = 0;
    std::string date;
    double quantity = 0.0;
    double selling_price = 0.0;
    double total_amount = 0.0;
    std::optional<std::string> payment_method;
    std::optional<std::string> notes;
    std::optional<std::int64_t> customer_id;
    std::optional<std::int64_t> order_id;
    std::optional<double> item_discount;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::string item_name;
    std::optional<std::string> category;
    std::optional<std::string> unit_type;
};

template <>
inline constexpr auto record_fields<SaleLineBase> = std::make_tuple(
    field("id", &SaleLineBase::id), field("item_id", &SaleLineBase::item_id),
    field("date", &SaleLineBase::date), field("quantity", &SaleLineBase::quantity),
    field("selling_price", &SaleLineBase::selling_price),
    field("total_amount", &SaleLineBase::total_amount),
    field("payment_method", &SaleLineBase::payment_method), field("notes", &SaleLineBase::notes),
    field("customer_id", &SaleLineBase::customer_id), field("order_id", &SaleLineBase::order_id),
    field("item_discount", &SaleLineBase::item_discount),
    field("created_at", &SaleLineBase::created_at), field("updated_at", &SaleLineBase::updated_at),
    field("item_name", &SaleLineBase::item_name), field("category", &SaleLineBase::category),
    field("unit_type", &SaleLineBase::unit_type));

// One line of an order with the cost price it was sold at. Its statements read the line's own
// column first (`s.*`), so a line stored with a cost price never shows its item's current one.
struct OrderItem : SaleLineBase {
    double cost_price = 0.0;
};

template <>
inline constexpr auto record_fields<OrderItem> = std::tuple_cat(
    record_fields<SaleLineBase>, std::make_tuple(field("cost_price", &OrderItem::cost_price)));

// One `sales` row with its item and customer.
struct SaleEntry : SaleLineBase {
    std::optional<std::string> customer_name;
    std::optional<std::string> customer_phone;
};

template <>
inline constexpr auto record_fields<SaleEntry> =
    std::tuple_cat(record_fields<SaleLineBase>,
                   std::make_tuple(field("customer_name", &SaleEntry::customer_name),
                                   field("customer_phone", &SaleEntry::customer_phone)));

// A `SaleEntry` with `cost_price` between `unit_type` and `customer_name`.
struct SaleEntryDetail : OrderItem {
    std::optional<std::string> customer_name;
    std::optional<std::string> customer_phone;
};

template <>
inline constexpr auto record_fields<SaleEntryDetail> =
    std::tuple_cat(record_fields<OrderItem>,
                   std::make_tuple(field("customer_name", &SaleEntryDetail::customer_name),
                                   field("customer_phone", &SaleEntryDetail::customer_phone)));

// Fields 3 to 5 of `OrderTax`; never written as JSON.
struct OrderTaxLine {
    std::string tax_name;
    double tax_rate = 0.0;
    double tax_amount = 0.0;
};

template <>
inline constexpr auto record_fields<OrderTaxLine> = std::make_tuple(
    field("tax_name", &OrderTaxLine::tax_name), field("tax_rate", &OrderTaxLine::tax_rate),
    field("tax_amount", &OrderTaxLine::tax_amount));

// One `order_taxes` row.
struct OrderTax {
    std::int64_t id = 0;
    std::int64_t order_id = 0;
    std::string tax_name;
    double tax_rate = 0.0;
    double tax_amount = 0.0;
};

template <>
inline constexpr auto record_fields<OrderTax> =
    std::make_tuple(field("id", &OrderTax::id), field("order_id", &OrderTax::order_id),
                    field("tax_name", &OrderTax::tax_name), field("tax_rate", &OrderTax::tax_rate),
                    field("tax_amount", &OrderTax::tax_amount));

// One order line as a name and a quantity; never written as JSON.
struct ItemQuantity {
    std::string item_name;
    double quantity = 0.0;
};

template <>
inline constexpr auto record_fields<ItemQuantity> = std::make_tuple(
    field("item_name", &ItemQuantity::item_name), field("quantity", &ItemQuantity::quantity));

// ---- named operations -------------------------------------------------------------------------

inline Order order_from_row(const Row& row) { return record_from_row<Order>(row); }
inline json order_to_json(const Order& order) { return record_to_json(order); }

inline OrderSummary order_summary_from_row(const Row& row) {
    return record_from_row<OrderSummary>(row);
}
inline json order_summary_to_json(const OrderSummary& order) { return record_to_json(order); }

inline CustomerOrder customer_order_from_row(const Row& row) {
    return record_from_row<CustomerOrder>(row);
}
inline json customer_order_to_json(const CustomerOrder& order) { return record_to_json(order); }

inline OrderItem order_item_from_row(const Row& row) { return record_from_row<OrderItem>(row); }

inline OrderTax order_tax_from_row(const Row& row) { return record_from_row<OrderTax>(row); }

inline OrderTaxLine order_tax_line_from_row(const Row& row) {
    return record_from_row<OrderTaxLine>(row);
}

inline SaleEntry sale_entry_from_row(const Row& row) { return record_from_row<SaleEntry>(row); }

inline SaleEntryDetail sale_entry_detail_from_row(const Row& row) {
    return record_from_row<SaleEntryDetail>(row);
}
// Text form (`sales_get_by_id`): the object in field order, or "null".
inline std::string sale_entry_detail_to_json_text(const std::optional<SaleEntryDetail>& entry) {
    return record_to_json_text(entry);
}

inline ItemQuantity item_quantity_from_row(const Row& row) {
    return record_from_row<ItemQuantity>(row);
}

// "{item_name} x{quantity}", the quantity in plain decimal with the fewest digits that read back
// as the same value and no decimal point when whole (2 -> "2", 1.5 -> "1.5").
std::string item_quantity_text(const ItemQuantity& line);
// The line texts joined by ", ".
std::string item_quantity_texts(const std::vector<ItemQuantity>& lines);
// The same text straight from a row with `item_name` and `quantity`: nothing when `item_name`
// cannot be read; a `quantity` that cannot be read counts as 0.
std::optional<std::string> item_quantity_text_from_row(const Row& row);

// `OrderWithItems` (value form): the order's object with `items` (line objects in line-id order)
// and `taxes` (tax objects in id order); empty arrays, never null.
json order_with_items_to_json(const Order& order, const std::vector<OrderItem>& items,
                              const std::vector<OrderTax>& taxes);

}  // namespace tillora::db
