/*
 * Fills the typed command inputs from untyped JSON. The single-record functions all go through
 * read_input, which walks the record's field list and passes each value to the read_value overload
 * picked by the member's C++ type, then to check_length. A list of items comes back into
 * read_input once per element. The first misfit throws, so no half-filled record is ever returned,
 * and the order of the steps decides which error a caller sees.
 */
#include "db/records/input_records.h"

#include <fmt/format.h>

#include <array>
#include <type_traits>

#include "db/records/text_limits.h"
#include "util/command_error.h"
#include "util/json_describe.h"

namespace tillora::db {
namespace {

// ---- the JSON reader's texts ------------------------------------------------------------------

[[noreturn]] void fail(const std::string& text) { throw InputRefusal(text); }

[[noreturn]] void invalid_type(const json& found, std::string_view expected) {
    fail(fmt::format("invalid type: {}, expected {}", describe_json_value(found), expected));
}

// ---- field values -----------------------------------------------------------------------------

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

void read_value(const json& value, std::string& out) {
    if (!value.is_string()) invalid_type(value, "a string");
    out = value.get<std::string>();
}

// A whole number that fits is taken; the two kinds of misfit get different texts.
void read_value(const json& value, std::int64_t& out) {
    if (auto number = json_to_int64(value)) {
        out = *number;
        return;
    }
    // A whole number above the signed range is a value of the right kind but out of range.
    if (value.is_number_unsigned()) {
        // 9223372036854775808, one above the signed maximum, is held as unsigned and ends here,
        // while 1.5 goes on to the type error below.
        fail(fmt::format("invalid value: {}, expected i64", describe_json_value(value)));
    }
    invalid_type(value, "i64");
}

// Whole numbers are accepted too, so 5 is read as 5.0; integers beyond 2^53 may be rounded.
void read_value(const json& value, double& out) {
    if (!value.is_number()) invalid_type(value, "f64");
    out = value.get<double>();
}

void read_value(const json& value, std::vector<ReturnItemInput>& out) {
    out = return_item_input_list_from_json(value);
}

// Any JSON value; null counts as absent (CashEntryInput's `amount`).
void read_value(const json& value, std::optional<json>& out) {
    if (value.is_null()) {
        out.reset();
    } else {
        out = value;
    }
}

// For std::optional<json> the plain overload above wins over this template. The overloads for the
// inner types have to be declared before it so that the inner call finds them.
template <class T>
void read_value(const json& value, std::optional<T>& out) {
    if (value.is_null()) {
        out.reset();
        return;
    }
    // Reading into a local first leaves `out` untouched when the inner read throws.
    T inner{};
    read_value(value, inner);
    out = std::move(inner);
}

// Texts are held to their key's limit; other values have none.
void check_length(std::string_view key, const std::string& text) { check_text_length(key, text); }
void check_length(std::string_view key, const std::optional<std::string>& text) {
    if (text) check_text_length(key, *text);
}
// Chosen only when neither text overload fits. Texts inside a list of items need nothing here,
// since each item was checked by its own read_input.
template <class T>
void check_length(std::string_view, const T&) {}

// One field's value, read and held to its limit.
template <class R, class Field>
void read_input_field(const json& value, R& record, const Field& field) {
    read_value(value, record.*(field.member));
    check_length(field.name, record.*(field.member));
}

// ---- records ----------------------------------------------------------------------------------

template <class R>
constexpr std::string_view input_name = "";
// These names appear in refusal texts, as in "expected struct CreateCustomerInput", so changing
// one changes what the caller reads.
template <>
constexpr std::string_view input_name<CreateCustomerInput> = "CreateCustomerInput";
template <>
constexpr std::string_view input_name<ProductionInput> = "ProductionInput";
template <>
constexpr std::string_view input_name<CashEntryInput> = "CashEntryInput";
template <>
constexpr std::string_view input_name<CreateReturnInput> = "CreateReturnInput";
template <>
constexpr std::string_view input_name<ReturnItemInput> = "ReturnItemInput";
template <>
constexpr std::string_view input_name<SaveTextFilePayload> = "SaveTextFilePayload";

// The comma fold runs left to right, so index 0 is the first declared field. Member types differ
// from field to field, which is why the visitors are generic lambdas.
template <class Tuple, class F>
void for_each_field(const Tuple& fields, F&& visit) {
    std::apply(
        [&](const auto&... each) {
            size_t index = 0;
            (visit(index++, each), ...);
        },
        fields);
}

// Reads an input record from an object (keys in ascending order, unknown keys skipped, then the
// missing required fields in declaration order) or from an array (elements in field order).
template <class R>
R read_input(const json& value) {
    constexpr auto& fields = record_fields<R>;
    constexpr size_t count = std::tuple_size_v<std::decay_t<decltype(fields)>>;
    R record{};
    if (value.is_object()) {
        std::array<bool, count> seen{};
        for (auto entry = value.begin(); entry != value.end(); ++entry) {
            const std::string& key = entry.key();
            for_each_field(fields, [&](size_t index, const auto& field) {
                if (key != field.name) return;
                read_input_field(entry.value(), record, field);
                seen[index] = true;
            });
        }
        // Runs after every value present has been read, so a bad value is reported before a
        // missing field: ProductionInput from {"notes": 5} complains about the type of `notes`,
        // not about `item_id`.
        for_each_field(fields, [&](size_t index, const auto& field) {
            using T = std::decay_t<decltype(record.*(field.member))>;
            if (!seen[index] && !is_optional<T>::value)
                fail(fmt::format("missing field `{}`", field.name));
        });
    } else if (value.is_array()) {
        const size_t length = value.size();
        // In the array form optional fields need an element too, if only null. CreateCustomerInput
        // from two texts reads both, then fails at index 2 with "invalid length 2, expected struct
        // CreateCustomerInput with 3 elements".
        for_each_field(fields, [&](size_t index, const auto& field) {
            if (index >= length) {
                fail(fmt::format("invalid length {}, expected struct {} with {} elements", index,
                                 input_name<R>, count));
            }
            read_input_field(value[index], record, field);
        });
        // Surplus elements are refused only once all the fields have been read, so a bad value
        // among them is reported first.
        if (length > count)
            fail(fmt::format("invalid length {}, expected fewer elements in array", length));
    } else {
        invalid_type(value, fmt::format("struct {}", input_name<R>));
    }
    return record;
}

}  // namespace

CreateCustomerInput create_customer_input_from_json(const json& value) {
    return read_input<CreateCustomerInput>(value);
}

ProductionInput production_input_from_json(const json& value) {
    return read_input<ProductionInput>(value);
}

CashEntryInput cash_entry_input_from_json(const json& value) {
    return read_input<CashEntryInput>(value);
}

CreateReturnInput create_return_input_from_json(const json& value) {
    return read_input<CreateReturnInput>(value);
}

ReturnItemInput return_item_input_from_json(const json& value) {
    return read_input<ReturnItemInput>(value);
}

// Null is refused like any other non-array, while an empty array gives an empty list. One bad
// element fails the whole list.
std::vector<ReturnItemInput> return_item_input_list_from_json(const json& value) {
    if (!value.is_array()) invalid_type(value, "a sequence");
    std::vector<ReturnItemInput> items;
    items.reserve(value.size());
    for (const json& element : value) items.push_back(return_item_input_from_json(element));
    return items;
}

SaveTextFilePayload save_text_file_payload_from_json(const json& value) {
    return read_input<SaveTextFilePayload>(value);
}

}  // namespace tillora::db
