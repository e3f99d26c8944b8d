#pragma once
// The row records of the report data, one per section, read by name from the section statements
// of services/reports/report_sections.cpp, and their compact JSON form, from which report data is
// read back through the same field lists (services/reports/report_json_source.cpp). Integer fields
// take only stored integers, number fields only stored reals (a fraction in an integer column
// fails its statement); "opt" fields give null for NULL.

#include <cstdint>
#include <optional>
#include <string>

#include "db/records/record.h"

namespace tillora::db {

// The value form's key order (ascending bytes) in an ordered_json, whose objects keep their keys
// in one flat array: about half the memory of a json object, for the large report lists.
template <class R>
ordered_json record_to_sorted_ordered_json(const R& record) {
    static constexpr auto order = detail::field_positions<R, JsonForm::value>();
    ordered_json object = ordered_json::object();
    [&]<size_t... P>(std::index_sequence<P...>) {
        ((object[std::string(std::get<order[P]>(record_fields<R>).name)] =
              detail::field_value<ordered_json>(record.*
                                                (std::get<order[P]>(record_fields<R>).member))),
         ...);
    }
    (std::make_index_sequence<order.size()>{});
    return object;
}

using OptText = std::optional<std::string>;

// A catalogue item created in the period, with its stock (0.0 without a stock row).
struct ReportItemRow {
    std::int64_t id = 0;
    std::string name;
    OptText category;
    double cost_price = 0.0;
    double selling_price = 0.0;
    OptText unit_type;
    OptText status;
    std::optional<std::int64_t> low_stock_threshold;
    OptText barcode;
    OptText image_path;
    OptText created_at;
    OptText updated_at;
    double stock = 0.0;
};

template <>
inline constexpr auto record_fields<ReportItemRow> = std::make_tuple(
    field("id", &ReportItemRow::id), field("name", &ReportItemRow::name),
    field("category", &ReportItemRow::category), field("cost_price", &ReportItemRow::cost_price),
    field("selling_price", &ReportItemRow::selling_price),
    field("unit_type", &ReportItemRow::unit_type), field("status", &ReportItemRow::status),
    field("low_stock_threshold", &ReportItemRow::low_stock_threshold),
    field("barcode", &ReportItemRow::barcode), field("image_path", &ReportItemRow::image_path),
    field("created_at", &ReportItemRow::created_at),
    field("updated_at", &ReportItemRow::updated_at), field("stock", &ReportItemRow::stock));

struct ReportCustomerRow {
    std::int64_t id = 0;
    std::string name;
    OptText phone;
    OptText address;
    OptText status;
    OptText created_at;
};

template <>
inline constexpr auto record_fields<ReportCustomerRow> = std::make_tuple(
    field("id", &ReportCustomerRow::id), field("name", &ReportCustomerRow::name),
    field("phone", &ReportCustomerRow::phone), field("address", &ReportCustomerRow::address),
    field("status", &ReportCustomerRow::status),
    field("created_at", &ReportCustomerRow::created_at));

// A production entry with its item's name, category and unit.
struct ReportProductionRow {
    std::int64_t id = 0;
    std::int64_t item_id = 0;
    std::string item_name;
    double quantity = 0.0;
    double total_cost = 0.0;
    OptText notes;
    OptText category;
    OptText unit_type;
    OptText date;
    OptText created_at;
};

template <>
inline constexpr auto record_fields<ReportProductionRow> = std::make_tuple(
    field("id", &ReportProductionRow::id), field("item_id", &ReportProductionRow::item_id),
    field("item_name", &ReportProductionRow::item_name),
    field("quantity", &ReportProductionRow::quantity),
    field("total_cost", &ReportProductionRow::total_cost),
    field("notes", &ReportProductionRow::notes), field("category", &ReportProductionRow::category),
    field("unit_type", &ReportProductionRow::unit_type), field("date", &ReportProductionRow::date),
    field("created_at", &ReportProductionRow::created_at));

// A sale line with its item and, when it has one that still exists, its customer.
struct ReportSaleRow {
    std::int64_t id = 0;
    std::optional<std::int64_t> customer_id;
    std::int64_t item_id = 0;
    double quantity = 0.0;
    double selling_price = 0.0;
    double total_amount = 0.0;
    OptText payment_method;
    OptText notes;
    OptText date;
    OptText created_at;
    std::string item_name;
    OptText category;
    OptText customer_name;
    OptText customer_phone;
};

template <>
inline constexpr auto record_fields<ReportSaleRow> = std::make_tuple(
    field("id", &ReportSaleRow::id), field("customer_id", &ReportSaleRow::customer_id),
    field("item_id", &ReportSaleRow::item_id), field("quantity", &ReportSaleRow::quantity),
    field("selling_price", &ReportSaleRow::selling_price),
    field("total_amount", &ReportSaleRow::total_amount),
    field("payment_method", &ReportSaleRow::payment_method), field("notes", &ReportSaleRow::notes),
    field("date", &ReportSaleRow::date), field("created_at", &ReportSaleRow::created_at),
    field("item_name", &ReportSaleRow::item_name), field("category", &ReportSaleRow::category),
    field("customer_name", &ReportSaleRow::customer_name),
    field("customer_phone", &ReportSaleRow::customer_phone));

struct ReportCashRow {
    std::int64_t id = 0;
    std::string type;
    double amount = 0.0;
    OptText category;
    OptText description;
    OptText date;
    OptText created_at;
    OptText payment_method;  // none (a server's data from before it was kept) counts as cash
};

template <>
inline constexpr auto record_fields<ReportCashRow> = std::make_tuple(
    field("id", &ReportCashRow::id), field("type", &ReportCashRow::type),
    field("amount", &ReportCashRow::amount), field("category", &ReportCashRow::category),
    field("description", &ReportCashRow::description), field("date", &ReportCashRow::date),
    field("created_at", &ReportCashRow::created_at),
    field("payment_method", &ReportCashRow::payment_method));

// An order with its customer and its number of sale lines counted now.
struct ReportOrderRow {
    std::int64_t id = 0;
    OptText date;
    std::optional<std::int64_t> customer_id;
    OptText payment_method;
    double subtotal = 0.0;
    double total_amount = 0.0;
    std::optional<double> discount_percent;
    std::optional<double> discount_amount;
    std::optional<double> tax_amount;
    OptText status;
    OptText notes;
    OptText created_at;
    OptText customer_name;
    OptText customer_phone;
    std::int64_t item_count = 0;
};

template <>
inline constexpr auto record_fields<ReportOrderRow> = std::make_tuple(
    field("id", &ReportOrderRow::id), field("date", &ReportOrderRow::date),
    field("customer_id", &ReportOrderRow::customer_id),
    field("payment_method", &ReportOrderRow::payment_method),
    field("subtotal", &ReportOrderRow::subtotal),
    field("total_amount", &ReportOrderRow::total_amount),
    field("discount_percent", &ReportOrderRow::discount_percent),
    field("discount_amount", &ReportOrderRow::discount_amount),
    field("tax_amount", &ReportOrderRow::tax_amount), field("status", &ReportOrderRow::status),
    field("notes", &ReportOrderRow::notes), field("created_at", &ReportOrderRow::created_at),
    field("customer_name", &ReportOrderRow::customer_name),
    field("customer_phone", &ReportOrderRow::customer_phone),
    field("item_count", &ReportOrderRow::item_count));

// A return as its statement reads it: with its order's payment method and customer, and its
// lines folded into one summary text (null without lines).
struct ReportReturnHead {
    std::int64_t id = 0;
    std::int64_t order_id = 0;
    OptText return_type;
    double total_amount = 0.0;
    OptText reason;
    OptText return_date;
    OptText created_at;
    OptText payment_method;
    OptText customer_name;
    OptText items_summary;
};

template <>
inline constexpr auto record_fields<ReportReturnHead> = std::make_tuple(
    field("id", &ReportReturnHead::id), field("order_id", &ReportReturnHead::order_id),
    field("return_type", &ReportReturnHead::return_type),
    field("total_amount", &ReportReturnHead::total_amount),
    field("reason", &ReportReturnHead::reason),
    field("return_date", &ReportReturnHead::return_date),
    field("created_at", &ReportReturnHead::created_at),
    field("payment_method", &ReportReturnHead::payment_method),
    field("customer_name", &ReportReturnHead::customer_name),
    field("items_summary", &ReportReturnHead::items_summary));

// The return with its two figures: the sum of its lines and the tax part of its refund.
struct ReportReturnRow : ReportReturnHead {
    double items_subtotal = 0.0;
    double tax_amount = 0.0;
};

template <>
inline constexpr auto record_fields<ReportReturnRow> =
    std::tuple_cat(record_fields<ReportReturnHead>,
                   std::make_tuple(field("items_subtotal", &ReportReturnRow::items_subtotal),
                                   field("tax_amount", &ReportReturnRow::tax_amount)));

}  // namespace tillora::db
