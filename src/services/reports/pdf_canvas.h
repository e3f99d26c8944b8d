#pragma once
// A PDF document of A4 landscape pages, drawn in the reports' coordinates: millimetres from the
// bottom-left corner of the page, y upwards; font sizes and line widths in points. Cairo's PDF
// surface makes the pages, which it compresses and writes to the file as each one ends, so a
// document of a thousand pages never sits in memory; Pango (with HarfBuzz) shapes every text, so
// Arabic, Urdu and Hindi are joined and run in their own direction, and each distinct text is
// shaped once and its glyphs kept (pdf_shaped_texts.h). Texts are set in Liberation
// Sans (the metrics of Helvetica, for which the reports' widths were measured); fontconfig falls
// back to the Noto fonts for the scripts it lacks, and a character no font holds is drawn as the
// fallback box, never an error. Malformed UTF-8 is drawn as U+FFFD. Fonts are embedded as subsets
// and every text stays extractable.
//
// One canvas belongs to one thread from construction to destruction, and holds the process's PDF
// writer turn all that time (pdf_writer_turn.h): a canvas made while another thread's canvas
// exists waits until that one is destroyed.

#include <cairo.h>
#include <pango/pango.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/reports/pdf_shaped_texts.h"
#include "services/reports/pdf_writer_turn.h"

namespace tillora {

// How a canvas hands its glyphs to cairo: with the clusters that tie them to their text, so that
// every text is extractable (every report), or bare, each distinct text shaped once and never let
// go, which only the benchmarks use, as the floor that drawing the same texts can reach.
enum class PdfGlyphs { with_text, bare };

struct PdfColour {
    double r = 0, g = 0, b = 0;
};

class PdfCanvas {
  public:
    static constexpr double k_page_width = 297;
    static constexpr double k_page_height = 210;

    // Opens the file (which must exist and is emptied) and starts the first page; the title goes
    // into the document information. Throws CommandError with the system's text.
    PdfCanvas(const std::filesystem::path& file, std::string_view title,
              PdfGlyphs glyphs = PdfGlyphs::with_text);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    void new_page();
    void fill_rect(double x, double y, double width, double height, PdfColour colour);
    void line(double x1, double y1, double x2, double y2, double width_pt, PdfColour colour);
    // Black text whose baseline starts at (x, baseline); never wrapped.
    void text(double x, double baseline, std::string_view text, PdfFont font, double size_pt);
    // Writes the last page and closes the file. Throws CommandError with the system's text when
    // the file cannot be written; no drawing afterwards.
    void finish();

    // Where the surface's bytes go, with the system's error of the first write that failed.
    struct Sink {
        std::FILE* file = nullptr;
        int error = 0;
    };

  private:
    // First, so that it is taken before any cairo or Pango object is made and given back after the
    // last one is destroyed.
    PdfWriterTurn m_turn;
    Sink m_sink;
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> m_surface;
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> m_cairo;
    std::unique_ptr<PangoContext, void (*)(gpointer)> m_pango;
    void draw_run(const PdfGlyphRun& run, double x, double y);
    void hand_over_texts(
        cairo_text_cluster_flags_t cluster_flags = static_cast<cairo_text_cluster_flags_t>(0));

    PdfGlyphs m_glyphs;
    PdfShapedTexts m_texts;
    // Left-to-right runs drawn but not yet handed to cairo, in one font, as one run placed on the
    // page: the PDF surface records, measures and writes each of its operations apart, so the
    // cells of a table row go to it as one operation rather than one a cell. Handed over before
    // anything else is drawn, so the order of drawing stays; its buffers are reused.
    PdfGlyphRun m_pending;
    // Whether the source is black, so that texts in a row set no new source each.
    bool m_black = false;
};

// The placement rules of the reports, which estimate a text's width from its number of characters
// rather than measure it, so that a layout never depends on the fonts installed.

size_t pdf_character_count(std::string_view text);
// x of a text centred on the page: max(15, (297 - n * size * 0.4) / 2) for n characters.
double pdf_centred_x(std::string_view text, double size_pt);
// x of a right-aligned table cell in the column [x, x + width]: max(x + 0.5, x + width - 1.5 -
// n * size * 0.25).
double pdf_right_aligned_x(std::string_view text, double x, double width, double size_pt);
// The cell as drawn in a column of the width: a column holds floor(width / 1.75) characters; a
// longer text keeps its first (capacity - 2) characters, shortened to end on a whole grapheme,
// followed by "..". A column of 2 characters or fewer never cuts.
std::string pdf_cut_to_width(std::string_view text, double width);

}  // namespace tillora
