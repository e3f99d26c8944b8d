#pragma once
// The drawing of a PDF report, top to bottom on A4 landscape pages: a cursor that each piece moves
// down, and the pieces every section is made of (rule, section title band, sub-heading band, a
// table with its header band repeated on every page it continues on, striped rows and cut cells,
// the closing footer). Content lies between x = 15 and 282 mm and above 15 mm; the cursor starts
// 195 mm up on every page, and a piece that would end below 15 mm first starts a new page.
//
// One layout belongs to one thread from construction to finish().

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "services/reports/pdf_canvas.h"
#include "services/reports/report_jobs.h"

namespace tillora {

struct PdfTable {
    std::vector<std::string> headers;
    // Relative widths, scaled to the 267 mm content width (unscaled, as mm, when they add to 0).
    std::vector<float> widths;
    // Indexes of the columns whose cells are right-aligned.
    std::vector<size_t> right_aligned;
};

class PdfReportLayout {
  public:
    static constexpr float k_left = 15;
    static constexpr float k_right = 282;
    static constexpr float k_bottom = 15;
    static constexpr float k_top = 195;

    // The file must exist (it is emptied). Throws CommandError with the system's text. Each
    // finished page is told to `progress` when one is given, which stops the drawing by throwing
    // ReportCancelled once the report is cancelled.
    PdfReportLayout(const std::filesystem::path& file, std::string_view title,
                    ReportProgress* progress = nullptr, PdfGlyphs glyphs = PdfGlyphs::with_text);

    float y() const { return m_y; }
    void move_down(float by) { m_y -= by; }

    void new_page();
    // Starts a new page unless `height` fits above the bottom limit.
    void make_room(float height);
    void text(float x, float baseline, std::string_view text, PdfFont font, double size_pt);
    void centred_text(float baseline, std::string_view text, PdfFont font, double size_pt);
    void fill_rect(float x, float y, float width, float height, PdfColour colour);
    void line(float x1, float y1, float x2, float y2, double width_pt);

    void rule();
    void section_title(std::string_view title);
    void subheading(std::string_view text);
    // A line of plain 7 pt text, as the sections write their "No ... entries" notes.
    void note(std::string_view text);
    // A bold 7.5 pt heading at the left edge, as the sections write their list headings.
    void heading(std::string_view text);
    // A table drawn a row at a time, so that no table is ever held whole: the header band now,
    // then each row (whole texts in column order, cut to their cells), then the space below.
    void begin_table(PdfTable table);
    void table_row(const std::vector<std::string>& cells);
    void end_table();
    // The closing line with the time of writing and the number of pages.
    void footer();
    // Throws CommandError with the system's text when the file cannot be written.
    void finish() { m_canvas.finish(); }

  private:
    void table_header();

    PdfCanvas m_canvas;
    ReportProgress* m_progress;
    float m_y = k_top;
    std::uint32_t m_page_count = 1;
    // The table being drawn, its widths in mm and the number of rows drawn so far.
    PdfTable m_table;
    std::vector<float> m_widths;
    std::size_t m_table_rows = 0;
};

}  // namespace tillora
