#pragma once
// The cells of one row of the PDF report's tables: whole texts in column order, the first the
// row's number (from 1), drawn from the report model's typed rows.

#include <cstddef>
#include <string>
#include <vector>

#include "db/records/report_records.h"

namespace tillora {

using PdfCells = std::vector<std::string>;

PdfCells pdf_item_cells(std::size_t number, const db::ReportItemRow& item);
PdfCells pdf_customer_cells(std::size_t number, const db::ReportCustomerRow& customer);
PdfCells pdf_production_cells(std::size_t number, const db::ReportProductionRow& entry);
PdfCells pdf_sale_cells(std::size_t number, const db::ReportSaleRow& sale);
PdfCells pdf_order_cells(std::size_t number, const db::ReportOrderRow& order);
PdfCells pdf_return_cells(std::size_t number, const db::ReportReturnRow& item);
PdfCells pdf_cash_cells(std::size_t number, const db::ReportCashRow& entry);

}  // namespace tillora
