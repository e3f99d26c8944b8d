/*
 * Builds the typed inputs of the item, sale, order, settings and tax commands from loose JSON.
 * Each reader asks for its keys one at a time; a missing or mistyped value becomes none, which is
 * then kept, replaced by a fallback or turned into a refusal. The statements run in the order in
 * which refusals must appear, so moving a required read changes which message the user sees first.
 */
#include "db/records/untyped_inputs.h"

#include <string_view>

#include "db/records/json_keys.h"
#include "db/records/text_limits.h"
#include "util/command_error.h"
#include "util/json_describe.h"

namespace tillora::db {
namespace {

// A missing key gives none, not off, so callers can tell "not sent" from "switched off".
Flag get_flag(const json& object, std::string_view key) {
    const json* value = find_key(object, key);
    return value ? parse_flag_value(*value) : Flag::none;
}

// Only an absent value is refused: a quantity of 0 is present and passes through.
template <class T>
T required(std::optional<T> value, const char* refusal) {
    if (!value) throw InputRefusal(refusal);
    return std::move(*value);
}

}  // namespace

std::optional<std::string> retry_key(const json* value, const char* refusal) {
    if (!value || value->is_null()) return std::nullopt;
    constexpr size_t k_longest_key = 128;
    // The type is tested first because get_ref throws its own error on a value that is not a
    // string. An empty text is refused here, not read as no key.
    if (!value->is_string() || value->get_ref<const std::string&>().empty() ||
        value->get_ref<const std::string&>().size() > k_longest_key) {
        throw InputRefusal(refusal);
    }
    return value->get<std::string>();
}

std::optional<std::string> payment_key_of(const json* value) {
    return retry_key(value, "Invalid payment key");
}

ItemInput item_input_from_json(const json& value, ItemFallbacks fallbacks) {
    ItemInput input;
    input.name = get_text(value, "name").value_or("");
    input.barcode = get_text(value, "barcode");
    // An empty barcode is dropped so that it is handled exactly like a missing one.
    if (input.barcode && input.barcode->empty()) input.barcode.reset();
    input.category = get_text(value, "category");
    input.cost_price = get_number(value, "cost_price").value_or(0.0);
    input.selling_price = get_number(value, "selling_price").value_or(0.0);
    input.unit_type = get_text(value, "unit_type");
    input.low_stock_threshold = get_integer(value, "low_stock_threshold");
    // The reads above overwrote the struct's defaults, even with none, so a creation has to put
    // them back. A null threshold becomes 10 on creation and stays none on update; a threshold of
    // 0 is kept in both cases.
    if (fallbacks == ItemFallbacks::creation) {
        input.unit_type = input.unit_type.value_or("piece");
        input.low_stock_threshold = input.low_stock_threshold.value_or(10);
    }
    input.image_path = get_text(value, "image_path");
    return input;
}

SaleInput sale_input_from_json(const json& value) {
    SaleInput input;
    input.item_id = required(get_integer(value, "item_id"), "Item is required");
    input.date = required(get_text(value, "date"), "Date is required");
    input.quantity =
        required(get_number(value, "quantity"), "Quantity must be a valid positive number");
    // Left as none instead of 0.0, so a price that was not sent stays distinct from a price of 0.
    input.selling_price = get_number(value, "selling_price");
    input.payment_method = get_text(value, "payment_method").value_or("cash");
    input.notes = get_text(value, "notes");
    input.customer_id = get_integer(value, "customer_id");
    return input;
}

SaleEditInput sale_edit_input_from_json(const json& value) {
    SaleEditInput input;
    // Nothing goes through required() here: none has to reach the command, which takes it as "keep
    // the stored value" for the item, quantity and date.
    input.item_id = get_integer(value, "item_id");
    input.quantity = get_number(value, "quantity");
    input.selling_price = get_number(value, "selling_price");
    input.payment_method = get_text(value, "payment_method").value_or("cash");
    input.notes = get_text(value, "notes");
    input.customer_id = get_integer(value, "customer_id");
    input.date = get_text(value, "date");
    return input;
}

OrderInput order_input_from_json(const json& value) {
    OrderInput input;
    input.date = required(get_text(value, "date"), "Date is required");
    input.customer_id = get_integer(value, "customer_id");
    input.payment_method = get_text(value, "payment_method").value_or("cash");
    input.notes = get_text(value, "notes");
    input.discount_percent = get_number(value, "discount_percent").value_or(0.0);

    const json* items = get_array(value, "items");
    // A missing key, a value that is not an array and an empty array all end in this one refusal.
    if (!items || items->empty()) throw InputRefusal("Order must have at least one item");
    for (const json& line : *items) {
        // An element that is not an object still adds a line, with no item and zero amounts, so
        // the number of lines always equals the number of elements sent.
        OrderLineInput item;
        item.item_id = get_integer(line, "item_id");
        item.quantity = get_number(line, "quantity").value_or(0.0);
        item.selling_price = get_number(line, "selling_price").value_or(0.0);
        item.item_discount = get_number(line, "itemDiscount").value_or(0.0);
        item.custom_price = is_true(line, "customPrice");
        item.original_price = get_number(line, "originalPrice");
        input.items.push_back(std::move(item));
    }

    if (const json* taxes = get_array(value, "taxes")) {
        for (const json& line : *taxes) {
            OrderTaxInput tax;
            tax.name = get_text(line, "name").value_or("");
            tax.rate = get_number(line, "rate").value_or(0.0);
            tax.amount = get_number(line, "amount").value_or(0.0);
            input.taxes.push_back(std::move(tax));
        }
    }
    // The raw value is passed on instead of a get_text result, which would turn a wrong type into
    // none: an order_key of 7 is refused, not ignored.
    input.order_key = retry_key(find_key(value, "order_key"), "Invalid order key");
    return input;
}

SettingsInput settings_input_from_json(const json& value) {
    SettingsInput input;
    auto name = get_text(value, "business_name");
    // Only a missing or non-text business_name reaches the older-style key; an empty text is kept,
    // and bakery_name is then not read.
    if (!name) name = get_text(value, "bakery_name");
    input.business_name = name.value_or("");
    input.business_type = get_text(value, "business_type");
    input.currency = get_text(value, "currency").value_or("PKR");
    input.auto_excel_generation = is_true(value, "auto_excel_generation") ? 1 : 0;
    input.low_stock_alert = is_true(value, "low_stock_alert") ? 1 : 0;
    input.credit_enabled = get_flag(value, "credit_enabled");
    input.tax_enabled = get_flag(value, "tax_enabled");
    return input;
}

TaxInput tax_input_from_json(const json& value) {
    TaxInput input;
    input.name = get_text(value, "name").value_or("");
    input.rate = get_number(value, "rate").value_or(0.0);
    // Both none and on give 1, so a tax sent without the key is enabled.
    input.enabled = get_flag(value, "enabled") == Flag::off ? 0 : 1;
    return input;
}

}  // namespace tillora::db
