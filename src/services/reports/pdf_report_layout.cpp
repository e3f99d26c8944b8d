/*
 * Draws each piece of a report downwards from one shared cursor, m_y: a piece makes room, draws at
 * offsets below the cursor, then lowers it by its own height. Making room is the one place where a
 * piece starts a page, except that a table row breaks by itself so that it can repeat the header
 * band. Table rows rely on the table and widths stored by begin_table, so that call comes first.
 * The footer prints the pages counted so far and therefore belongs after all other content, just
 * before finish().
 */
#include "services/reports/pdf_report_layout.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>

#include "services/reports/report_files.h"

namespace tillora {
namespace {

constexpr float k_width = PdfReportLayout::k_right - PdfReportLayout::k_left;

constexpr PdfColour k_title_band{0.906, 0.914, 0.929};
constexpr PdfColour k_accent{0.141, 0.620, 0.435};
constexpr PdfColour k_subheading_band{0.914, 0.925, 0.945};
constexpr PdfColour k_header_band{0.867, 0.882, 0.906};
constexpr PdfColour k_stripe{0.953, 0.961, 0.973};
constexpr PdfColour k_line{0.808, 0.820, 0.839};

// The columns' widths in mm: scaled to fill the content width exactly, the last column taking
// what rounding leaves.
std::vector<float> column_widths(const std::vector<float>& relative) {
    float sum = 0;
    for (float width : relative) sum += width;
    // Widths adding to 0 cannot be scaled, and an empty list has no last column to correct below.
    if (sum <= FLT_EPSILON || relative.empty()) return relative;
    std::vector<float> widths;
    float scaled_sum = 0;
    for (float width : relative) {
        widths.push_back(width * (k_width / sum));
        scaled_sum += widths.back();
    }
    // The sum already includes the last width, so that is added back. For {1, 1, 2} the factor is
    // 267 / 4 = 66.75, giving 66.75, 66.75 and 133.5.
    widths.back() = k_width - scaled_sum + widths.back();
    return widths;
}

}  // namespace

PdfReportLayout::PdfReportLayout(const std::filesystem::path& file, std::string_view title,
                                 ReportProgress* progress, PdfGlyphs glyphs)
    : m_canvas(file, title, glyphs), m_progress(progress) {}

void PdfReportLayout::new_page() {
    m_canvas.new_page();
    // May throw to cancel the report, in which case the cursor and page count below stay as they
    // were.
    if (m_progress) m_progress->page_written();
    m_y = k_top;
    ++m_page_count;
}

void PdfReportLayout::make_room(float height) {
    // A piece ending exactly at 15 mm still fits: 22 mm fit at y = 37 but not at 36.9. A fresh
    // page offers 180 mm.
    if (m_y - height < k_bottom) new_page();
}

void PdfReportLayout::text(float x, float baseline, std::string_view text, PdfFont font,
                           double size_pt) {
    m_canvas.text(x, baseline, text, font, size_pt);
}

void PdfReportLayout::centred_text(float baseline, std::string_view text, PdfFont font,
                                   double size_pt) {
    m_canvas.text(pdf_centred_x(text, size_pt), baseline, text, font, size_pt);
}

void PdfReportLayout::fill_rect(float x, float y, float width, float height, PdfColour colour) {
    m_canvas.fill_rect(x, y, width, height, colour);
}

void PdfReportLayout::line(float x1, float y1, float x2, float y2, double width_pt) {
    m_canvas.line(x1, y1, x2, y2, width_pt, k_line);
}

void PdfReportLayout::rule() {
    line(k_left, m_y, k_right, m_y, 0.4);
    m_y -= 3;
}

void PdfReportLayout::section_title(std::string_view title) {
    // The title takes 15.5 mm; the other 6.5 are the height of a sub-heading, which so stays on
    // the title's page.
    make_room(22);
    m_y -= 5;
    fill_rect(k_left, m_y - 7, k_width, 7, k_title_band);
    // Painted after the band, whose left end it covers.
    fill_rect(k_left, m_y - 7, 4, 7, k_accent);
    text(21.5f, m_y - 5, title, PdfFont::bold, 10);
    m_y -= 10.5f;
}

void PdfReportLayout::subheading(std::string_view text) {
    make_room(6.5f);
    fill_rect(k_left, m_y - 6, k_width, 5.5f, k_subheading_band);
    this->text(17, m_y - 4.5f, text, PdfFont::bold, 7.5);
    m_y -= 6.5f;
}

void PdfReportLayout::note(std::string_view text) {
    make_room(5);
    this->text(17, m_y - 3, text, PdfFont::regular, 7);
    m_y -= 4.5f;
}

void PdfReportLayout::heading(std::string_view text) {
    make_room(5.5f);
    this->text(k_left, m_y - 3, text, PdfFont::bold, 7.5);
    m_y -= 5.5f;
}

// Makes no room itself: both callers have done so, by begin_table's request or by a new page.
void PdfReportLayout::table_header() {
    fill_rect(k_left, m_y - 5.8f, k_width, 5.8f, k_header_band);
    line(k_left, m_y - 5.8f, k_right, m_y - 5.8f, 0.6);
    float x = k_left;
    for (size_t i = 0; i < m_widths.size() && i < m_table.headers.size(); ++i) {
        text(x + 1.2f, m_y - 4, m_table.headers[i], PdfFont::bold, 7);
        x += m_widths[i];
    }
    m_y -= 5.8f;
}

void PdfReportLayout::begin_table(PdfTable table) {
    // Room for the header band and four rows, 5.8 + 4 * 5.2 = 26.6 mm, so a header is not left
    // alone at the foot of a page.
    make_room(28);
    m_table = std::move(table);
    m_widths = column_widths(m_table.widths);
    m_table_rows = 0;
    table_header();
}

void PdfReportLayout::table_row(const std::vector<std::string>& cells) {
    // Checked here rather than by make_room, because the header must follow the page break before
    // the row is drawn.
    if (m_y - 5.2f < k_bottom) {
        new_page();
        table_header();
    }
    // The count runs on across pages, so the stripes keep alternating. The stripe comes before the
    // texts, which it would otherwise cover.
    if (m_table_rows % 2 == 1) fill_rect(k_left, m_y - 5.2f, k_width, 5.2f, k_stripe);
    float x = k_left;
    for (size_t j = 0; j < m_widths.size() && j < cells.size(); ++j) {
        // Cut before it is placed, since right alignment counts the characters actually drawn. In
        // a 30 mm column at x = 15, "12.50" starts at 15 + 30 - 1.5 - 5 * 7 * 0.25 = 34.75.
        const std::string cell = pdf_cut_to_width(cells[j], m_widths[j]);
        const bool right = std::find(m_table.right_aligned.begin(), m_table.right_aligned.end(),
                                     j) != m_table.right_aligned.end();
        const float cell_x =
            right ? static_cast<float>(pdf_right_aligned_x(cell, x, m_widths[j], 7)) : x + 1.2f;
        text(cell_x, m_y - 3.6f, cell, PdfFont::regular, 7);
        x += m_widths[j];
    }
    line(k_left, m_y - 5.2f, k_right, m_y - 5.2f, 0.15);
    m_y -= 5.2f;
    ++m_table_rows;
}

void PdfReportLayout::end_table() { m_y -= 2; }

// Makes no room, so it stays on the current page: its text sits 10.5 mm below the cursor, in the
// bottom margin if need be.
void PdfReportLayout::footer() {
    m_y -= 4;
    rule();
    const std::string pages = m_page_count == 1 ? "1 page" : fmt::format("{} pages", m_page_count);
    centred_text(
        m_y - 3.5f,
        fmt::format("Report Generated: {} | Tillora Manager | {}", report_clock_text(), pages),
        PdfFont::regular, 6.5);
}

}  // namespace tillora
