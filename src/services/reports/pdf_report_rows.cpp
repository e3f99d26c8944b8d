#include "services/reports/pdf_report_rows.h"

#include "db/cash_book_links.h"
#include "services/reports/report_values.h"
#include "util/money_text.h"
#include "util/number_text.h"

namespace tillora {
namespace {

std::string row_number(size_t index) { return std::to_string(index + 1); }

}  // namespace

PdfTableRows pdf_items_rows(const ReportData& items) {
    PdfTableRows rows;
    for (const ReportData& item : items) {
        rows.push_back(
            {row_number(rows.size()), report_text(item, "name"), report_text(item, "category"),
             money_text(report_number(item, "cost_price")),
             money_text(report_number(item, "selling_price")),
             report_text(item, "unit_type", "-"),
             std::to_string(report_integer(item, "low_stock_threshold")),
             number_text(report_number(item, "stock")), report_time(item, "created_at")});
    }
    return rows;
}

PdfTableRows pdf_customers_rows(const ReportData& customers) {
    PdfTableRows rows;
    for (const ReportData& customer : customers) {
        rows.push_back({row_number(rows.size()), report_text(customer, "name"),
                        report_text(customer, "phone", "-"), report_text(customer, "address", "-"),
                        report_text(customer, "status", "active"),
                        report_time(customer, "created_at")});
    }
    return rows;
}

PdfTableRows pdf_production_rows(const ReportData& production, ProductionSums& sums) {
    PdfTableRows rows;
    for (const ReportData& entry : production) {
        const double quantity = report_number(entry, "quantity");
        const double cost = report_number(entry, "total_cost");
        sums.quantity += quantity;
        sums.cost += cost;
        rows.push_back(
            {row_number(rows.size()), report_id(entry, "id"), report_time(entry, "created_at"),
             report_text(entry, "item_name"), report_text(entry, "category"), number_text(quantity),
             report_text(entry, "unit_type", "-"), money_text(quantity > 0 ? cost / quantity : 0),
             money_text(cost), report_text(entry, "notes")});
    }
    return rows;
}

PdfTableRows pdf_sales_rows(const ReportData& sales, SalesSums& sums) {
    PdfTableRows rows;
    for (const ReportData& sale : sales) {
        const double quantity = report_number(sale, "quantity");
        const double amount = report_number(sale, "total_amount");
        sums.quantity += quantity;
        sums.amount += amount;
        const ReportData& method = report_field(sale, "payment_method");
        if (!method.is_string() || method == "cash") sums.cash += amount;
        if (method == "online") sums.online += amount;
        if (method == "credit") sums.credit += amount;
        rows.push_back(
            {row_number(rows.size()), report_id(sale, "id"), report_time(sale, "created_at"),
             report_text(sale, "customer_name", "Walk-in"),
             report_text(sale, "customer_phone", "-"), report_text(sale, "item_name"),
             report_text(sale, "category"), number_text(quantity),
             money_text(report_number(sale, "selling_price")), money_text(amount),
             report_upper_text(sale, "payment_method", "cash"), report_text(sale, "notes")});
    }
    return rows;
}

PdfTableRows pdf_orders_rows(const ReportData& orders, OrderSums& sums) {
    PdfTableRows rows;
    for (const ReportData& order : orders) {
        const double subtotal = report_lenient(order, "subtotal");
        const double discount = report_lenient(order, "discount_amount");
        const double tax = report_lenient(order, "tax_amount");
        const double total = report_lenient(order, "total_amount");
        sums.subtotal += subtotal;
        sums.discount += discount;
        sums.tax += tax;
        sums.total += total;
        rows.push_back({row_number(rows.size()), report_id(order, "id"),
                        report_time(order, "created_at"),
                        report_text(order, "customer_name", "Walk-in"),
                        std::to_string(report_integer(order, "item_count")),
                        report_upper_text(order, "payment_method", "cash"), money_text(subtotal),
                        money_text(discount), money_text(tax), money_text(total),
                        report_upper_text(order, "status", "completed")});
    }
    return rows;
}

PdfTableRows pdf_returns_rows(const ReportData& returns, ReturnSums& sums) {
    PdfTableRows rows;
    for (const ReportData& item : returns) {
        const double subtotal = report_lenient(item, "items_subtotal");
        const double tax = report_lenient(item, "tax_amount");
        const double refunded = report_lenient(item, "total_amount");
        sums.subtotal += subtotal;
        sums.tax += tax;
        sums.refunded += refunded;
        rows.push_back(
            {row_number(rows.size()), report_id(item, "id"), report_id(item, "order_id"),
             report_time(item, "created_at"), report_text(item, "customer_name", "Walk-in"),
             report_upper_text(item, "return_type", "full"),
             report_text(item, "items_summary", "-"), money_text(subtotal), money_text(tax),
             money_text(refunded), report_text(item, "reason", "-")});
    }
    return rows;
}

PdfTableRows pdf_cash_rows(const std::vector<const ReportData*>& entries, double& amount) {
    PdfTableRows rows;
    for (const ReportData* entry : entries) {
        const double value = report_number(*entry, "amount");
        amount += value;
        rows.push_back({row_number(rows.size()), report_id(*entry, "id"),
                        report_time(*entry, "created_at"), report_text(*entry, "category", "Other"),
                        db::shown_cash_description(report_text(*entry, "category"),
                                                   report_text(*entry, "description")),
                        money_text(value)});
    }
    return rows;
}

}  // namespace tillora
