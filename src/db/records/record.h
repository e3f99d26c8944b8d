#pragma once
// Records are declared once, as a list of fields; the row reader and both JSON writers follow
// from that list. A record type R declares its list like this:
//
//   struct Tax { std::int64_t id; std::string name; ... };
//   template <> inline constexpr auto record_fields<Tax> = std::make_tuple(
//       field("id", &Tax::id), field("name", &Tax::name), ...);
//
// Field types: std::int64_t, double, std::string (required: NULL reads as 0, 0.0 or "") and
// std::optional of each (NULL reads as absent and is written as null).
//
// Two JSON forms: the value form (keys in ascending byte order, what most answers are) and the
// text form (keys in declaration order, for the answers whose key order is fixed).
//
// A record that starts with another's fields derives from it and extends its list:
//
//   struct OrderSummary : Order { std::int64_t item_discounts_count; };
//   template <> inline constexpr auto record_fields<OrderSummary> = std::tuple_cat(
//       record_fields<Order>, std::make_tuple(field("item_discounts_count", ...)));

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/row.h"
#include "util/json_writer.h"

namespace tillora::db {

template <class R, class T>
struct Field {
    std::string_view name;
    T R::*member;
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view name, T R::*member) {
    return {name, member};
}

enum class JsonForm { value, text };

// Specialised by every record.
template <class R>
inline constexpr auto record_fields = nullptr;

namespace detail {

inline void read_field(const Row& row, std::string_view name, std::int64_t& out) {
    out = row.integer(name);
}
inline void read_field(const Row& row, std::string_view name, double& out) { out = row.real(name); }
inline void read_field(const Row& row, std::string_view name, std::string& out) {
    out = row.text(name);
}
inline void read_field(const Row& row, std::string_view name, std::optional<std::int64_t>& out) {
    out = row.opt_integer(name);
}
inline void read_field(const Row& row, std::string_view name, std::optional<double>& out) {
    out = row.opt_real(name);
}
inline void read_field(const Row& row, std::string_view name, std::optional<std::string>& out) {
    out = row.opt_text(name);
}

// Reals are stored as JSON floats even when whole, so that 5 is written 5.0.
template <class Json, class T>
Json field_value(const T& value) {
    if constexpr (std::is_same_v<T, double>) {
        return Json(static_cast<double>(value));
    } else {
        return Json(value);
    }
}

template <class Json, class T>
Json field_value(const std::optional<T>& value) {
    return value ? field_value<Json>(*value) : Json(nullptr);
}

template <class Json, class R>
Json record_object(const R& record) {
    Json object = Json::object();
    std::apply(
        [&](const auto&... fields) {
            ((object[std::string(fields.name)] = field_value<Json>(record.*(fields.member))), ...);
        },
        record_fields<R>);
    return object;
}

}  // namespace detail

// Row to record, field by field in declaration order; the first failure is the record's error.
template <class R>
R record_from_row(const Row& row) {
    R record{};
    std::apply(
        [&](const auto&... fields) {
            (detail::read_field(row, fields.name, record.*(fields.member)), ...);
        },
        record_fields<R>);
    return record;
}

namespace detail {

// The types a read by position supports (the report history rows).
inline void read_field_at(const Row& row, int index, std::int64_t& out) {
    out = row.integer_at(index);
}
inline void read_field_at(const Row& row, int index, std::string& out) { out = row.text_at(index); }
inline void read_field_at(const Row& row, int index, std::optional<std::string>& out) {
    out = row.opt_text_at(index);
}

}  // namespace detail

// Row to record by position: field i is read from result column i, in declaration order, with the
// same type rules; the names are used only by the writers.
template <class R>
R record_from_row_at(const Row& row) {
    R record{};
    int index = 0;
    std::apply(
        [&](const auto&... fields) {
            (detail::read_field_at(row, index++, record.*(fields.member)), ...);
        },
        record_fields<R>);
    return record;
}

// Value form: keys in ascending byte order.
template <class R>
json record_to_json(const R& record) {
    return detail::record_object<json>(record);
}

template <class R>
json records_to_json(const std::vector<R>& records) {
    json list = json::array();
    for (const R& record : records) list.push_back(record_to_json(record));
    return list;
}

namespace detail {

inline void append_field_value(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}
inline void append_field_value(std::string& out, double value) { append_json_real(out, value); }
inline void append_field_value(std::string& out, const std::string& value) {
    append_json_string(out, value);
}
template <class T>
void append_field_value(std::string& out, const std::optional<T>& value) {
    if (value) {
        append_field_value(out, *value);
    } else {
        out += "null";
    }
}

// The positions of R's fields in the key order of the form: ascending byte order of their names
// for the value form, declaration order for the text form.
template <class R, JsonForm form>
constexpr auto field_positions() {
    constexpr size_t count = std::tuple_size_v<std::decay_t<decltype(record_fields<R>)>>;
    const auto names = std::apply(
        [](const auto&... fields) { return std::array<std::string_view, count>{fields.name...}; },
        record_fields<R>);
    std::array<size_t, count> order{};
    for (size_t i = 0; i < count; ++i) order[i] = i;
    if (form == JsonForm::value) {
        std::sort(order.begin(), order.end(),
                  [&names](size_t a, size_t b) { return names[a] < names[b]; });
    }
    return order;
}

}  // namespace detail

// Appends the record's object in the form's key order: the text that record_to_json (value form)
// or record_to_json_text (text form) would give, without building a tree of values.
template <JsonForm form, class R>
void append_record_text(std::string& out, const R& record) {
    static constexpr auto order = detail::field_positions<R, form>();
    out += '{';
    [&]<size_t... P>(std::index_sequence<P...>) {
        ((out += P == 0 ? "" : ",",
          append_json_string(out, std::get<order[P]>(record_fields<R>).name), out += ':',
          detail::append_field_value(out, record.*(std::get<order[P]>(record_fields<R>).member))),
         ...);
    }
    (std::make_index_sequence<order.size()>{});
    out += '}';
}

// Text form: keys in declaration order.
template <class R>
ordered_json record_to_ordered_json(const R& record) {
    return detail::record_object<ordered_json>(record);
}

template <class R>
std::string record_to_json_text(const R& record) {
    return write_json(record_to_ordered_json(record));
}

template <class R>
std::string record_to_json_text(const std::optional<R>& record) {
    return record ? record_to_json_text(*record) : std::string("null");
}

}  // namespace tillora::db
