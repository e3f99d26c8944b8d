/*
 * Turns the model's book figures and totals into finished card texts, then lays them out in rows
 * of five at the layout's cursor. Building the cards draws nothing and drawing computes no figure,
 * so a card added to the list needs no change to the grid. The cards of a row hang from one
 * height, read before the first is drawn, and the cursor moves down only after the last.
 */
#include "services/reports/pdf_record_summary.h"

#include <fmt/format.h>

#include "util/money_text.h"
#include "util/number_text.h"

namespace tillora {
namespace {

constexpr PdfColour k_card{0.961, 0.965, 0.973};
// Five to a row across the same width that four filled, so that the book's four figures beside
// the cash and stock cards keep an empty day on one page.
constexpr float k_card_width = 51.8f;
// The card's width and a 2 mm gap. Five cards fill the content width exactly, 4 * 53.8 + 51.8 =
// 267 mm, so width, step and cards in a row must change together.
constexpr float k_card_step = 53.8f;
constexpr size_t k_cards_in_row = 5;
// A card of 20 mm and the 3 mm below it.
constexpr float k_card_row_height = 23;
// A section title's band and the space under it, so the title never ends a page alone.
constexpr float k_title_height = 15.5f;

void draw_card(PdfReportLayout& layout, float x, float top, const PdfSummaryCard& card) {
    layout.fill_rect(x, top - 20, k_card_width, 20, k_card);
    layout.line(x, top - 20, x + k_card_width, top - 20, 0.4);
    layout.text(x + 2, top - 5.5f, card.title, PdfFont::regular, 6.5);
    layout.text(x + 2, top - 12.5f, card.value, PdfFont::bold, 9.5);
    if (!card.note.empty()) layout.text(x + 2, top - 18, card.note, PdfFont::regular, 5.5);
}

}  // namespace

std::vector<PdfSummaryCard> pdf_summary_cards(const ReportModel& model) {
    const ReportTotals& totals = model.totals();
    const BookFigures& figures = model.figures();
    // Also picks the word in the card's note: a net of exactly 0 reads POSITIVE.
    const double net = totals.net_cash();
    auto money = [&](double value) { return money_text(model.currency(), value); };

    std::vector<PdfSummaryCard> cards = {
        {"NET SALES", money(figures.net_sales),
         fmt::format("{} transactions, {} units", totals.sales.count,
                     quantity_text(totals.sales.quantity))},
        {"TAX COLLECTED", money(figures.tax_collected), ""},
        {"COST OF GOODS", money(figures.cost_of_goods), ""},
        {"GROSS PROFIT", money(figures.gross_profit), ""},
        {"NET CASH FLOW", money(net),
         fmt::format("{} | Drawer {} | Online {}", net >= 0 ? "POSITIVE" : "NEGATIVE",
                     money(totals.drawer_net()), money(totals.online_net()))},
        {"PRODUCTION COST", money(totals.production.cost),
         fmt::format("{} entries, {} units", totals.production.count,
                     quantity_text(totals.production.quantity))},
        {"CASH IN", money(totals.cash_in.amount), fmt::format("{} entries", totals.cash_in.count)},
        {"CASH OUT", money(totals.cash_out.amount),
         fmt::format("{} entries", totals.cash_out.count)},
        {"NEW ITEMS", std::to_string(totals.items), ""},
        {"NEW CUSTOMERS", std::to_string(totals.customers), ""},
    };
    // As the eleventh card it opens a third row, which makes the grid 23 mm taller.
    if (totals.returns.count > 0) {
        cards.push_back({"RETURNS / REFUNDS", money(totals.returns.refunded),
                         fmt::format("{} returns", totals.returns.count)});
    }
    return cards;
}

void pdf_section_summary(PdfReportLayout& layout, const ReportModel& model) {
    // Asks for 15.5 + 23 = 38.5 mm at once; the 22 mm that the title itself asks for would not
    // hold a row of cards below it.
    layout.make_room(k_title_height + k_card_row_height);
    layout.section_title("SECTION 6: RECORD SUMMARY");
    const std::vector<PdfSummaryCard> cards = pdf_summary_cards(model);
    for (size_t first = 0; first < cards.size(); first += k_cards_in_row) {
        layout.make_room(k_card_row_height);
        // Read after make_room, which may have moved the cursor to the top of a new page.
        const float top = layout.y();
        for (size_t i = first; i < cards.size() && i < first + k_cards_in_row; ++i) {
            draw_card(layout, PdfReportLayout::k_left + k_card_step * static_cast<float>(i - first),
                      top, cards[i]);
        }
        layout.move_down(k_card_row_height);
    }
    layout.move_down(2);
}

}  // namespace tillora
