#pragma once
// The columns a shared write fills, taken from the records' field lists (record.h). Each member of
// a write row is paired with the record field that reads the same column, and the column's name
// comes from that field, so a column is named once, beside its reader. The INSERT and UPDATE
// texts and their parameters, in the pairs' order, follow from the list:
//
//   constexpr auto k_columns = row_columns("orders", column(&OrderBase::date, &OrderRow::date),
//                                          column(&OrderBase::notes, &OrderRow::notes));
//   insert_row(connection, k_columns, order);  // INSERT INTO orders (date, notes) VALUES (?1, ?2)
//
// A pair whose record member is not in its record's field list does not compile.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "db/query.h"
#include "db/records/record.h"

namespace tillora::db {

template <class Write, class T>
struct Column {
    std::string_view name;
    T Write::*member;
};

template <class... Columns>
struct RowColumns {
    std::string_view table;
    std::tuple<Columns...> columns;
};

namespace detail {

// The name under which R's field list reads `member`.
template <class R, class T>
consteval std::string_view field_name(T R::*member) {
    std::string_view name;
    std::apply(
        [&](const auto&... fields) {
            (
                [&] {
                    if constexpr (std::is_same_v<decltype(fields.member), T R::*>) {
                        if (fields.member == member) name = fields.name;
                    }
                }(),
                ...);
        },
        record_fields<R>);
    if (name.empty()) throw "the member is not a field of its record";
    return name;
}

}  // namespace detail

// The write row's member `write` fills the column that `read` is read from.
template <class Read, class ReadT, class Write, class WriteT>
consteval Column<Write, WriteT> column(ReadT Read::*read, WriteT Write::*write) {
    return {detail::field_name(read), write};
}

template <class... Columns>
constexpr RowColumns<Columns...> row_columns(std::string_view table, Columns... columns) {
    return {table, {columns...}};
}

// The first N columns of a list, for a write that leaves the trailing ones alone.
template <std::size_t N, class... Columns>
constexpr auto first_columns(const RowColumns<Columns...>& all) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return row_columns(all.table, std::get<I>(all.columns)...);
    }
    (std::make_index_sequence<N>{});
}

// What an insert does with a row that a unique column already holds: fail, or leave it out.
enum class OnConflict { fail, ignore };

// Runs "INSERT [OR IGNORE] INTO {table} ({names}) VALUES (?1, ..., ?n)" with the row's values and
// answers the number of rows it added.
template <class... Columns, class Write>
std::int64_t insert_row(Connection& connection, const RowColumns<Columns...>& list,
                        const Write& row, OnConflict on_conflict = OnConflict::fail) {
    std::string sql = on_conflict == OnConflict::ignore ? "INSERT OR IGNORE INTO " : "INSERT INTO ";
    std::string values;
    int index = 0;
    (sql += list.table) += " (";
    std::apply(
        [&](const auto&... columns) {
            ((sql += (index ? ", " : ""), sql += columns.name, values += (index ? ", ?" : "?"),
              values += std::to_string(++index)),
             ...);
        },
        list.columns);
    ((sql += ") VALUES (") += values) += ")";
    return std::apply(
        [&](const auto&... columns) {
            return execute(connection, sql, {Param(row.*(columns.member))...});
        },
        list.columns);
}

// Runs "UPDATE {table} SET {name} = ?1, ..., {also} WHERE {key} = ?{n+1}" with the row's values
// and `key_value`; `also` adds assignments of its own (a time stamp), or is empty. Answers the
// number of rows it changed.
template <class... Columns, class Write>
std::int64_t update_row(Connection& connection, const RowColumns<Columns...>& list,
                        const Write& row, std::string_view also, std::string_view key,
                        const Param& key_value) {
    std::string sql = "UPDATE " + std::string(list.table) + " SET ";
    int index = 0;
    std::apply(
        [&](const auto&... columns) {
            ((sql += (index ? ", " : ""), sql += columns.name, sql += " = ?",
              sql += std::to_string(++index)),
             ...);
        },
        list.columns);
    if (!also.empty()) (sql += ", ") += also;
    ((sql += " WHERE ") += key) += " = ?" + std::to_string(index + 1);
    return std::apply(
        [&](const auto&... columns) {
            return execute(connection, sql, {Param(row.*(columns.member))..., key_value});
        },
        list.columns);
}

}  // namespace tillora::db
