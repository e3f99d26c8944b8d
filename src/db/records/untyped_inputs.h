#pragma once
// The untyped command inputs: the command keeps the JSON object and reads it key by
// key, taking a fall-back where a key is missing, null or of another JSON type. A value that is
// not an object reads as if every key were missing. Numbers are any JSON number unless "integer"
// is said (a whole number within the signed 64-bit range; 2.0 is not one). A text is never taken
// from a number, nor a number from a text.
//
// The readers fail on their own only for a text beyond its limit (text_limits.h); where an input
// refuses, the reader throws InputRefusal with the command's refusal text, in the order of the
// table. The commands and the shared writes validate the values further (trimming the name, a
// positive quantity, a price not below 0, ...).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/records/record.h"
#include "util/flag_value.h"
#include "util/json_writer.h"

namespace tillora::db {

// A till's key of one checkout or one payment, sent again with it after a lost answer. Absent
// (nullptr) or null: none. Anything but a text of 1 to 128 characters is refused with `refusal`.
std::optional<std::string> retry_key(const json* value, const char* refusal);

// A credit payment's key, refused "Invalid payment key".
std::optional<std::string> payment_key_of(const json* value);

// Key `item` of items_create / items_update: the product's editable columns, written as they
// stand by both (db/writes/item_writes.h). The unit and threshold hold a new product's
// fallbacks; an update stores none for them, so an absent unit fails on the column's NOT NULL and
// an absent threshold is stored as NULL.
struct ItemInput {
    std::string name;                    // "" when missing; untrimmed
    std::optional<std::string> barcode;  // an empty text is none too
    std::optional<std::string> category;
    double cost_price = 0.0;
    double selling_price = 0.0;
    std::optional<std::string> unit_type = "piece";
    std::optional<std::int64_t> low_stock_threshold = 10;  // integer
    std::optional<std::string> image_path;
};

// The keys of a creation's answer, the values as bound.
template <>
inline constexpr auto record_fields<ItemInput> = std::make_tuple(
    field("name", &ItemInput::name), field("barcode", &ItemInput::barcode),
    field("category", &ItemInput::category), field("cost_price", &ItemInput::cost_price),
    field("selling_price", &ItemInput::selling_price), field("unit_type", &ItemInput::unit_type),
    field("low_stock_threshold", &ItemInput::low_stock_threshold),
    field("image_path", &ItemInput::image_path));

// Whether a missing unit and threshold take a new product's fallbacks or stay none.
enum class ItemFallbacks { creation, update };
ItemInput item_input_from_json(const json& value, ItemFallbacks fallbacks);

// Key `entry` of sales_create / sales_update.
struct SaleInput {
    std::int64_t item_id = 0;             // integer; refused "Item is required"
    std::string date;                     // refused "Date is required"
    double quantity = 0.0;                // refused "Quantity must be a valid positive number"
    std::optional<double> selling_price;  // none: the product's own selling price
    std::string payment_method = "cash";
    std::optional<std::string> notes;
    std::optional<std::int64_t> customer_id;  // integer
};
// Throws "Item is required", "Date is required" or "Quantity must be a valid positive number"
// (missing or of another type only; the sign of the quantity is the command's to judge).
SaleInput sale_input_from_json(const json& value);

// Key `entry` of sales_update: nothing is required. An absent item, quantity or date keeps the
// stored one and an absent price takes the item's catalogue price (the command's to apply); the
// method, notes and customer fall back to "cash", none and none.
struct SaleEditInput {
    std::optional<std::int64_t> item_id;  // integer
    std::optional<double> quantity;
    std::optional<double> selling_price;
    std::string payment_method = "cash";
    std::optional<std::string> notes;
    std::optional<std::int64_t> customer_id;  // integer
    std::optional<std::string> date;
};
SaleEditInput sale_edit_input_from_json(const json& value);

// One element of `items` of OrderInput (keys partly camelCase).
struct OrderLineInput {
    std::optional<std::int64_t> item_id;  // integer; none when missing
    double quantity = 0.0;
    double selling_price = 0.0;
    double item_discount = 0.0;            // key `itemDiscount`, a percentage
    bool custom_price = false;             // key `customPrice`; only the boolean true
    std::optional<double> original_price;  // key `originalPrice`; none: no custom-price note
};

// One element of `taxes` of OrderInput.
struct OrderTaxInput {
    std::string name;
    double rate = 0.0;  // a percentage
    double amount = 0.0;
};

// Key `orderData` of orders_create.
struct OrderInput {
    std::string date;                         // refused "Date is required"
    std::optional<std::int64_t> customer_id;  // integer
    std::string payment_method = "cash";
    std::optional<std::string> notes;
    double discount_percent = 0.0;
    std::vector<OrderLineInput> items;  // refused "Order must have at least one item" (also empty)
    std::vector<OrderTaxInput> taxes;   // missing or not an array: no taxes
    // The till's key of this checkout: one order per key, however often it is sent. Missing or
    // null: none. Anything but a text of 1 to 128 characters is refused "Invalid order key".
    std::optional<std::string> order_key;
};
// Throws "Date is required", then "Order must have at least one item", then "Invalid order key".
OrderInput order_input_from_json(const json& value);

// Key `settings` of settings_update (any JSON value, null included).
struct SettingsInput {
    std::string business_name;  // `business_name` if a text, else `bakery_name` if a text, else ""
    std::optional<std::string> business_type;  // none: the stored business type stays
    std::string currency = "PKR";
    std::int64_t auto_excel_generation = 0;  // 1 only for the boolean true
    std::int64_t low_stock_alert = 0;        // 1 only for the boolean true
    Flag credit_enabled = Flag::none;        // none: the stored value stays
    Flag tax_enabled = Flag::none;           // none: the stored value stays
};
SettingsInput settings_input_from_json(const json& value);

// Key `data` of taxes_create / taxes_update.
struct TaxInput {
    std::string name;
    double rate = 0.0;
    std::int64_t enabled = 1;  // 0 only when `enabled` reads as off
};
TaxInput tax_input_from_json(const json& value);

}  // namespace tillora::db
