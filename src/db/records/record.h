#pragma once
// Records are declared once, as a list of fields; the row reader and both JSON writers follow
// from that list. A record type R declares its list like this:
//
//   struct Tax { std::int64_t id; std::string name; ... };
//   template <> constexpr auto record_fields<Tax> = std::make_tuple(
//       field("id", &Tax::id), field("name", &Tax::name), ...);
//
// Field types: std::int64_t, double, std::string (required: NULL reads as 0, 0.0 or "") and
// std::optional of each (NULL reads as absent and is written as null).
//
// A record that starts with another's fields derives from it and extends its list:
//
//   struct OrderSummary : Order { std::int64_t item_discounts_count; };
//   template <> constexpr auto record_fields<OrderSummary> = std::tuple_cat(
//       record_fields<Order>, std::make_tuple(field("item_discounts_count", ...)));

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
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

// Specialised by every record.
template <class R>
constexpr auto record_fields = nullptr;

namespace detail {

inline void read_field(const Row& row, std::string_view name, std::int64_t& out) { out = row.integer(name); }
inline void read_field(const Row& row, std::string_view name, double& out) { out = row.real(name); }
inline void read_field(const Row& row, std::string_view name, std::string& out) { out = row.text(name); }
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
    std::apply([&](const auto&... fields) {
        ((object[std::string(fields.name)] = field_value<Json>(record.*(fields.member))), ...);
    }, record_fields<R>);
    return object;
}

}  // namespace detail

// Row to record, field by field in declaration order; the first failure is the record's error.
template <class R>
R record_from_row(const Row& row) {
    R record{};
    std::apply([&](const auto&... fields) {
        (detail::read_field(row, fields.name, record.*(fields.member)), ...);
    }, record_fields<R>);
    return record;
}

namespace detail {

// The types a read by position supports (the report history rows).
inline void read_field_at(const Row& row, int index, std::int64_t& out) { out = row.integer_at(index); }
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
    std::apply([&](const auto&... fields) {
        (detail::read_field_at(row, index++, record.*(fields.member)), ...);
    }, record_fields<R>);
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

template <class R>
std::string record_to_json_text(const std::vector<R>& records) {
    ordered_json list = ordered_json::array();
    for (const R& record : records) list.push_back(record_to_ordered_json(record));
    return write_json(list);
}

}  // namespace tillora::db
