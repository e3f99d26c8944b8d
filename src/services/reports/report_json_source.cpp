#include "services/reports/report_json_source.h"

#include "db/records/settings_records.h"
#include "services/reports/report_values.h"

namespace tillora {
namespace {

db::OptText opt_text(const ReportData& row, std::string_view key) {
    const ReportData& value = report_field(row, key);
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

template <class Row, class Read>
void each_row(const ReportData& report, std::string_view list, const ReportRowSink<Row>& sink,
              Read read) {
    for (const ReportData& row : report_list(report, list)) sink(read(row));
}

}  // namespace

std::string ReportJsonSource::business_name() {
    return db::business_name_of(json(report_field(m_report, "settings")));
}

std::string ReportJsonSource::currency() {
    return report_text(report_field(m_report, "settings"), "currency", "PKR");
}

BookFigures ReportJsonSource::figures() {
    const ReportData& figures = report_field(m_report, "figures");
    return {report_lenient(figures, "net_sales"), report_lenient(figures, "tax_collected"),
            report_lenient(figures, "cost_of_goods"), report_lenient(figures, "gross_profit")};
}

void ReportJsonSource::items(const ReportRowSink<db::ReportItemRow>& sink) {
    each_row(m_report, "itemsAdded", sink, [](const ReportData& row) {
        db::ReportItemRow item;
        item.id = report_integer(row, "id");
        item.name = report_text(row, "name");
        item.category = opt_text(row, "category");
        item.cost_price = report_number(row, "cost_price");
        item.selling_price = report_number(row, "selling_price");
        item.unit_type = opt_text(row, "unit_type");
        item.status = opt_text(row, "status");
        item.low_stock_threshold = report_integer(row, "low_stock_threshold");
        item.created_at = opt_text(row, "created_at");
        item.stock = report_number(row, "stock");
        return item;
    });
}

void ReportJsonSource::customers(const ReportRowSink<db::ReportCustomerRow>& sink) {
    each_row(m_report, "customersAdded", sink, [](const ReportData& row) {
        db::ReportCustomerRow customer;
        customer.id = report_integer(row, "id");
        customer.name = report_text(row, "name");
        customer.phone = opt_text(row, "phone");
        customer.address = opt_text(row, "address");
        customer.status = opt_text(row, "status");
        customer.created_at = opt_text(row, "created_at");
        return customer;
    });
}

void ReportJsonSource::production(const ReportRowSink<db::ReportProductionRow>& sink) {
    each_row(m_report, "production", sink, [](const ReportData& row) {
        db::ReportProductionRow entry;
        entry.id = report_integer(row, "id");
        entry.item_name = report_text(row, "item_name");
        entry.quantity = report_number(row, "quantity");
        entry.total_cost = report_number(row, "total_cost");
        entry.notes = opt_text(row, "notes");
        entry.category = opt_text(row, "category");
        entry.unit_type = opt_text(row, "unit_type");
        entry.created_at = opt_text(row, "created_at");
        return entry;
    });
}

void ReportJsonSource::sales(const ReportRowSink<db::ReportSaleRow>& sink) {
    each_row(m_report, "sales", sink, [](const ReportData& row) {
        db::ReportSaleRow sale;
        sale.id = report_integer(row, "id");
        sale.quantity = report_number(row, "quantity");
        sale.selling_price = report_number(row, "selling_price");
        sale.total_amount = report_number(row, "total_amount");
        sale.payment_method = opt_text(row, "payment_method");
        sale.notes = opt_text(row, "notes");
        sale.created_at = opt_text(row, "created_at");
        sale.item_name = report_text(row, "item_name");
        sale.category = opt_text(row, "category");
        sale.customer_name = opt_text(row, "customer_name");
        sale.customer_phone = opt_text(row, "customer_phone");
        return sale;
    });
}

void ReportJsonSource::orders(const ReportRowSink<db::ReportOrderRow>& sink) {
    each_row(m_report, "orders", sink, [](const ReportData& row) {
        db::ReportOrderRow order;
        order.id = report_integer(row, "id");
        order.payment_method = opt_text(row, "payment_method");
        order.subtotal = report_lenient(row, "subtotal");
        order.total_amount = report_lenient(row, "total_amount");
        order.discount_percent = report_lenient(row, "discount_percent");
        order.discount_amount = report_lenient(row, "discount_amount");
        order.tax_amount = report_lenient(row, "tax_amount");
        order.status = opt_text(row, "status");
        order.created_at = opt_text(row, "created_at");
        order.customer_name = opt_text(row, "customer_name");
        order.item_count = report_integer(row, "item_count");
        return order;
    });
}

void ReportJsonSource::returns(const ReportRowSink<db::ReportReturnRow>& sink) {
    each_row(m_report, "returns", sink, [](const ReportData& row) {
        db::ReportReturnRow item;
        item.id = report_integer(row, "id");
        item.order_id = report_integer(row, "order_id");
        item.return_type = opt_text(row, "return_type");
        item.total_amount = report_lenient(row, "total_amount");
        item.reason = opt_text(row, "reason");
        item.created_at = opt_text(row, "created_at");
        item.customer_name = opt_text(row, "customer_name");
        item.items_summary = opt_text(row, "items_summary");
        item.items_subtotal = report_lenient(row, "items_subtotal");
        item.tax_amount = report_lenient(row, "tax_amount");
        return item;
    });
}

void ReportJsonSource::cash(CashSide side, const ReportRowSink<db::ReportCashRow>& sink) {
    const std::string_view type = side == CashSide::in ? "IN" : "OUT";
    for (const ReportData& row : report_list(m_report, "cash")) {
        const ReportData& value = report_field(row, "type");
        if (!value.is_string() || value.get_ref<const std::string&>() != type) continue;
        db::ReportCashRow entry;
        entry.id = report_integer(row, "id");
        entry.type = type;
        entry.amount = report_number(row, "amount");
        entry.category = opt_text(row, "category");
        entry.description = opt_text(row, "description");
        entry.created_at = opt_text(row, "created_at");
        entry.payment_method = opt_text(row, "payment_method");
        sink(entry);
    }
}

ReportCounts ReportJsonSource::counts() {
    ReportCounts counts;
    counts.items = report_list(m_report, "itemsAdded").size();
    counts.customers = report_list(m_report, "customersAdded").size();
    counts.production = report_list(m_report, "production").size();
    counts.sales = report_list(m_report, "sales").size();
    counts.orders = report_list(m_report, "orders").size();
    counts.returns = report_list(m_report, "returns").size();
    cash(CashSide::in, [&](const db::ReportCashRow&) { ++counts.cash_in; });
    cash(CashSide::out, [&](const db::ReportCashRow&) { ++counts.cash_out; });
    return counts;
}

std::size_t ReportJsonSource::cash_entries() { return report_list(m_report, "cash").size(); }

}  // namespace tillora
