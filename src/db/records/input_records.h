#pragma once
// The typed command inputs (and SaveTextFilePayload): objects (or arrays
// in field order) with fixed fields. A value that does not fit throws InputRefusal with the JSON
// reader's text, which the argument reader wraps with the key and the command name. Each input's
// fields are declared once in record_fields (record.h); a std::optional field may be missing or
// null, every other field is required. A text longer than its key's limit (text_limits.h) is
// refused.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/records/record.h"
#include "util/json_writer.h"

namespace tillora::db {

struct CreateCustomerInput {
    std::string name;
    std::string phone;
    std::optional<std::string> address;
};

struct ProductionInput {
    std::int64_t item_id = 0;
    std::string date;
    double quantity = 0.0;
    std::optional<std::string> notes;
};

// Every field optional; `amount` keeps whatever JSON value was sent (null counts as absent).
struct CashEntryInput {
    std::optional<std::string> date;
    std::optional<std::string> type;
    std::optional<std::string> category;
    std::optional<json> amount;
    std::optional<std::string> description;
};

struct ReturnItemInput {
    std::int64_t item_id = 0;
    std::string item_name;
    double quantity = 0.0;
    double unit_price = 0.0;
};

struct CreateReturnInput {
    std::int64_t order_id = 0;
    std::string return_type;
    std::optional<std::string> reason;
    std::optional<std::string> notes;
    std::vector<ReturnItemInput> items;
};

struct SaveTextFilePayload {
    std::string defaultFilename;
    std::string content;
};

template <>
inline constexpr auto record_fields<CreateCustomerInput> = std::make_tuple(
    field("name", &CreateCustomerInput::name), field("phone", &CreateCustomerInput::phone),
    field("address", &CreateCustomerInput::address));

template <>
inline constexpr auto record_fields<ProductionInput> = std::make_tuple(
    field("item_id", &ProductionInput::item_id), field("date", &ProductionInput::date),
    field("quantity", &ProductionInput::quantity), field("notes", &ProductionInput::notes));

template <>
inline constexpr auto record_fields<CashEntryInput> = std::make_tuple(
    field("date", &CashEntryInput::date), field("type", &CashEntryInput::type),
    field("category", &CashEntryInput::category), field("amount", &CashEntryInput::amount),
    field("description", &CashEntryInput::description));

template <>
inline constexpr auto record_fields<ReturnItemInput> = std::make_tuple(
    field("item_id", &ReturnItemInput::item_id), field("item_name", &ReturnItemInput::item_name),
    field("quantity", &ReturnItemInput::quantity),
    field("unit_price", &ReturnItemInput::unit_price));

template <>
inline constexpr auto record_fields<CreateReturnInput> = std::make_tuple(
    field("order_id", &CreateReturnInput::order_id),
    field("return_type", &CreateReturnInput::return_type),
    field("reason", &CreateReturnInput::reason), field("notes", &CreateReturnInput::notes),
    field("items", &CreateReturnInput::items));

template <>
inline constexpr auto record_fields<SaveTextFilePayload> =
    std::make_tuple(field("defaultFilename", &SaveTextFilePayload::defaultFilename),
                    field("content", &SaveTextFilePayload::content));

CreateCustomerInput create_customer_input_from_json(const json& value);
ProductionInput production_input_from_json(const json& value);
CashEntryInput cash_entry_input_from_json(const json& value);
CreateReturnInput create_return_input_from_json(const json& value);
ReturnItemInput return_item_input_from_json(const json& value);
std::vector<ReturnItemInput> return_item_input_list_from_json(const json& value);
SaveTextFilePayload save_text_file_payload_from_json(const json& value);

}  // namespace tillora::db
