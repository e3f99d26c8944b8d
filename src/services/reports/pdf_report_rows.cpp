#include "services/reports/pdf_report_rows.h"

#include "db/reads/cash_book_links.h"
#include "services/reports/report_model.h"
#include "services/sales/cash_book_texts.h"
#include "util/money_text.h"
#include "util/number_text.h"

namespace tillora {

// The low-stock threshold is optional and shows as 0 when unset, the same as a threshold set to 0.
PdfCells pdf_item_cells(std::size_t number, const db::ReportItemRow& item) {
    return {std::to_string(number),
            item.name,
            text_or(item.category),
            money_text(item.cost_price),
            money_text(item.selling_price),
            text_or(item.unit_type, "-"),
            std::to_string(item.low_stock_threshold.value_or(0)),
            quantity_text(item.stock),
            report_time_text(item.created_at)};
}

PdfCells pdf_customer_cells(std::size_t number, const db::ReportCustomerRow& customer) {
    return {std::to_string(number),           customer.name,
            text_or(customer.phone, "-"),     text_or(customer.address, "-"),
            text_or(customer.status, "active"), report_time_text(customer.created_at)};
}

// The unit cost is not a field of the row but derived from it: a total of 150 for 12 units shows
// 12.5 each. A quantity of 0 or less shows a cost of 0 instead of dividing.
PdfCells pdf_production_cells(std::size_t number, const db::ReportProductionRow& entry) {
    return {std::to_string(number),
            report_id_text(entry.id),
            report_time_text(entry.created_at),
            entry.item_name,
            text_or(entry.category),
            quantity_text(entry.quantity),
            text_or(entry.unit_type, "-"),
            money_text(entry.quantity > 0 ? entry.total_cost / entry.quantity : 0),
            money_text(entry.total_cost),
            text_or(entry.notes)};
}

// Price and total are both taken from the row as they stand; the total is not worked out again
// from price and quantity.
PdfCells pdf_sale_cells(std::size_t number, const db::ReportSaleRow& sale) {
    return {std::to_string(number),
            report_id_text(sale.id),
            report_time_text(sale.created_at),
            text_or(sale.customer_name, "Walk-in"),
            text_or(sale.customer_phone, "-"),
            sale.item_name,
            text_or(sale.category),
            quantity_text(sale.quantity),
            money_text(sale.selling_price),
            money_text(sale.total_amount),
            upper_text_or(sale.payment_method, "cash"),
            text_or(sale.notes)};
}

// Discount and tax are optional and show as 0 when unset, so their columns hold an amount in every
// row. The item count is written as a plain number, not through quantity_text.
PdfCells pdf_order_cells(std::size_t number, const db::ReportOrderRow& order) {
    return {std::to_string(number),
            report_id_text(order.id),
            report_time_text(order.created_at),
            text_or(order.customer_name, "Walk-in"),
            std::to_string(order.item_count),
            upper_text_or(order.payment_method, "cash"),
            money_text(order.subtotal),
            money_text(order.discount_amount.value_or(0)),
            money_text(order.tax_amount.value_or(0)),
            money_text(order.total_amount),
            upper_text_or(order.status, "completed")};
}

// Two ids follow the row's number: the return's own, then that of the order it belongs to.
PdfCells pdf_return_cells(std::size_t number, const db::ReportReturnRow& item) {
    return {std::to_string(number),
            report_id_text(item.id),
            report_id_text(item.order_id),
            report_time_text(item.created_at),
            text_or(item.customer_name, "Walk-in"),
            upper_text_or(item.return_type, "full"),
            text_or(item.items_summary, "-"),
            money_text(item.items_subtotal),
            money_text(item.tax_amount),
            money_text(item.total_amount),
            text_or(item.reason, "-")};
}

PdfCells pdf_cash_cells(std::size_t number, const db::ReportCashRow& entry) {
    return {std::to_string(number),
            report_id_text(entry.id),
            report_time_text(entry.created_at),
            text_or(entry.category, "Other"),
            shown_cash_description(text_or(entry.category), text_or(entry.description)),
            money_text(entry.amount)};
}

}  // namespace tillora
