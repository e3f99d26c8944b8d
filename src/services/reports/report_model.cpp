#include "services/reports/report_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "util/local_time_text.h"
#include "util/unicode_upper.h"
#include "util/utf8.h"

namespace tillora {

ReportModel::ReportModel(ReportSource& source)
    : m_source(source),
      m_business_name(source.business_name()),
      m_currency(source.currency()),
      m_figures(source.figures()) {}

void ReportModel::items(const ReportRowSink<db::ReportItemRow>& draw) {
    m_source.items([&](const db::ReportItemRow& row) {
        ++m_totals.items;
        draw(row);
    });
}

void ReportModel::customers(const ReportRowSink<db::ReportCustomerRow>& draw) {
    m_source.customers([&](const db::ReportCustomerRow& row) {
        ++m_totals.customers;
        draw(row);
    });
}

void ReportModel::production(const ReportRowSink<db::ReportProductionRow>& draw) {
    m_source.production([&](const db::ReportProductionRow& row) {
        ProductionTotals& sums = m_totals.production;
        ++sums.count;
        sums.quantity += row.quantity;
        sums.cost += row.total_cost;
        draw(row);
    });
}

void ReportModel::sales(const ReportRowSink<db::ReportSaleRow>& draw) {
    m_source.sales([&](const db::ReportSaleRow& row) {
        SalesTotals& sums = m_totals.sales;
        ++sums.count;
        sums.quantity += row.quantity;
        sums.amount += row.total_amount;
        const db::OptText& method = row.payment_method;
        if (!method || *method == "cash") sums.cash.amount += row.total_amount;
        if (method == "cash") ++sums.cash.count;
        if (method == "online") {
            ++sums.online.count;
            sums.online.amount += row.total_amount;
        }
        if (method == "credit") {
            ++sums.credit.count;
            sums.credit.amount += row.total_amount;
        }
        draw(row);
    });
}

void ReportModel::orders(const ReportRowSink<db::ReportOrderRow>& draw) {
    m_source.orders([&](const db::ReportOrderRow& row) {
        OrderTotals& sums = m_totals.orders;
        ++sums.count;
        sums.subtotal += row.subtotal;
        sums.discount += row.discount_amount.value_or(0);
        sums.tax += row.tax_amount.value_or(0);
        sums.total += row.total_amount;
        draw(row);
    });
}

void ReportModel::returns(const ReportRowSink<db::ReportReturnRow>& draw) {
    m_source.returns([&](const db::ReportReturnRow& row) {
        ReturnTotals& sums = m_totals.returns;
        ++sums.count;
        sums.subtotal += row.items_subtotal;
        sums.tax += row.tax_amount;
        sums.refunded += row.total_amount;
        draw(row);
    });
}

void ReportModel::cash(CashSide side, const ReportRowSink<db::ReportCashRow>& draw) {
    CountedSum& sums = side == CashSide::in ? m_totals.cash_in : m_totals.cash_out;
    double& online = side == CashSide::in ? m_totals.online_in : m_totals.online_out;
    m_source.cash(side, [&](const db::ReportCashRow& row) {
        ++sums.count;
        sums.amount += row.amount;
        if (row.payment_method == "online") online += row.amount;
        draw(row);
    });
    m_totals.cash_entries = m_source.cash_entries();
}

std::string text_or(const db::OptText& text, std::string_view fallback) {
    return text ? *text : std::string(fallback);
}

std::string upper_text_or(const db::OptText& text, std::string_view fallback) {
    return unicode_upper(text_or(text, fallback));
}

std::string report_id_text(std::int64_t id) { return fmt::format("#{}", id); }

std::string report_time_text(const db::OptText& timestamp) {
    if (!timestamp) return "";
    const std::string_view text = *timestamp;
    // The first five characters after the separator, when there are five.
    auto five_after = [&](size_t separator) -> std::optional<std::string> {
        size_t end = separator + 1;
        for (int characters = 0; characters < 5; ++characters) {
            if (end >= text.size()) return std::nullopt;
            end += std::max<size_t>(1, utf8_sequence_length(text, end));
        }
        if (end > text.size()) return std::nullopt;
        return std::string(text.substr(separator + 1, end - separator - 1));
    };
    if (size_t t = text.find('T'); t != std::string::npos) {
        if (auto time = five_after(t)) return *time;
    }
    if (auto local = local_clock_of_utc_stamp(text)) return *local;
    const size_t space = text.find(' ');
    if (space != std::string::npos && utf8_character_count(text) >= 12) {
        if (auto time = five_after(space)) return *time;
    }
    return "";
}

}  // namespace tillora
