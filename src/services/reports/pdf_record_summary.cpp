#include "services/reports/pdf_record_summary.h"

#include <fmt/format.h>

#include "services/reports/report_values.h"
#include "util/money_text.h"
#include "util/number_text.h"

namespace tillora {
namespace {

constexpr PdfColour k_card{0.961, 0.965, 0.973};
constexpr float k_card_width = 65.25f;
constexpr float k_card_step = 67.25f;

struct CashSide {
    size_t entries = 0;
    double amount = 0;
};

CashSide cash_of_type(const ReportData& cash, std::string_view type) {
    CashSide side;
    for (const ReportData& entry : cash) {
        const ReportData& value = report_field(entry, "type");
        if (!value.is_string() || value.get_ref<const std::string&>() != type) continue;
        ++side.entries;
        side.amount += report_number(entry, "amount");
    }
    return side;
}

void draw_card(PdfReportLayout& layout, float x, float top, const PdfSummaryCard& card) {
    layout.fill_rect(x, top - 20, k_card_width, 20, k_card);
    layout.line(x, top - 20, x + k_card_width, top - 20, 0.4);
    layout.text(x + 2, top - 5.5f, card.title, PdfFont::regular, 6.5);
    layout.text(x + 2, top - 12.5f, card.value, PdfFont::bold, 9.5);
    if (!card.note.empty()) layout.text(x + 2, top - 18, card.note, PdfFont::regular, 5.5);
}

}  // namespace

std::vector<PdfSummaryCard> pdf_summary_cards(const ReportData& report, std::string_view currency) {
    const ReportData& production = report_list(report, "production");
    const ReportData& sales = report_list(report, "sales");
    const ReportData& returns = report_list(report, "returns");
    const ReportData& cash = report_list(report, "cash");
    const double production_cost = report_sum(production, "total_cost");
    const double revenue = report_sum(sales, "total_amount");
    const double tax = report_lenient_sum(report_list(report, "orders"), "tax_amount");
    const CashSide in = cash_of_type(cash, "IN");
    const CashSide out = cash_of_type(cash, "OUT");
    const double net = in.amount - out.amount;
    auto money = [&](double value) { return money_text(currency, value); };

    std::vector<PdfSummaryCard> cards = {
        {"NET CASH FLOW", money(net), net >= 0 ? "POSITIVE" : "NEGATIVE"},
        {"GROSS PROFIT", money(revenue - production_cost), ""},
        {"TOTAL REVENUE", money(revenue),
         fmt::format("{} transactions, {} units", sales.size(),
                     number_text(report_sum(sales, "quantity")))},
        {"PRODUCTION COST", money(production_cost),
         fmt::format("{} entries, {} units", production.size(),
                     number_text(report_sum(production, "quantity")))},
        {"CASH IN", money(in.amount), fmt::format("{} entries", in.entries)},
        {"CASH OUT", money(out.amount), fmt::format("{} entries", out.entries)},
        {"NEW ITEMS", std::to_string(report_list(report, "itemsAdded").size()), ""},
        {"NEW CUSTOMERS", std::to_string(report_list(report, "customersAdded").size()), ""},
    };
    if (tax > 0) cards.push_back({"TAX COLLECTED", money(tax), ""});
    if (!returns.empty()) {
        cards.push_back({"RETURNS / REFUNDS", money(report_lenient_sum(returns, "total_amount")),
                         fmt::format("{} returns", returns.size())});
    }
    return cards;
}

void pdf_section_summary(PdfReportLayout& layout, const ReportData& report,
                         std::string_view currency) {
    layout.section_title("SECTION 6: RECORD SUMMARY");
    const std::vector<PdfSummaryCard> cards = pdf_summary_cards(report, currency);
    for (size_t first = 0; first < cards.size(); first += 4) {
        layout.make_room(23);
        const float top = layout.y();
        for (size_t i = first; i < cards.size() && i < first + 4; ++i) {
            draw_card(layout, PdfReportLayout::k_left + k_card_step * static_cast<float>(i - first),
                      top, cards[i]);
        }
        layout.move_down(23);
    }
    layout.move_down(2);
}

}  // namespace tillora
