#pragma once
// The cells of the PDF report's tables: each routine turns the rows of one section of the report
// data into table rows (whole texts in column order, numbered from 1) and adds up, in row order,
// the figures of the section's totals line. The rows are read leniently
// (services/reports/report_values.h); orders and returns also take money sent as numeric texts, as a
// LAN server may send it.

#include <vector>

#include "services/reports/pdf_report_layout.h"
#include "services/reports/report_data.h"

namespace tillora {

struct ProductionSums {
    double quantity = 0;
    double cost = 0;
};

// A sale's total counts as cash, online or credit by its method written exactly so in lower case;
// a sale without a method text counts as cash, one with another text in none of the three.
struct SalesSums {
    double quantity = 0;
    double amount = 0;
    double cash = 0;
    double online = 0;
    double credit = 0;
};

struct OrderSums {
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    double total = 0;
};

struct ReturnSums {
    double subtotal = 0;
    double tax = 0;
    double refunded = 0;
};

PdfTableRows pdf_items_rows(const ReportData& items);
PdfTableRows pdf_customers_rows(const ReportData& customers);
PdfTableRows pdf_production_rows(const ReportData& production, ProductionSums& sums);
PdfTableRows pdf_sales_rows(const ReportData& sales, SalesSums& sums);
PdfTableRows pdf_orders_rows(const ReportData& orders, OrderSums& sums);
PdfTableRows pdf_returns_rows(const ReportData& returns, ReturnSums& sums);
// The cash entries of one type, as the caller picked them, with the sum of their amounts.
PdfTableRows pdf_cash_rows(const std::vector<const ReportData*>& entries, double& amount);

}  // namespace tillora
