#pragma once
// The typed command inputs: objects (or arrays in field order) with fixed snake_case fields. A
// value that does not fit throws CommandError with the JSON reader's text, which the argument
// reader wraps with the key and the command name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

CreateCustomerInput create_customer_input_from_json(const json& value);
ProductionInput production_input_from_json(const json& value);
CashEntryInput cash_entry_input_from_json(const json& value);
CreateReturnInput create_return_input_from_json(const json& value);
ReturnItemInput return_item_input_from_json(const json& value);
std::vector<ReturnItemInput> return_item_input_list_from_json(const json& value);
SaveTextFilePayload save_text_file_payload_from_json(const json& value);

}  // namespace tillora::db
