#pragma once
// Texts as Pango shapes them for a PDF canvas (pdf_canvas.h), kept so that a text drawn again is
// never laid out or shaped again: a long report repeats its labels, names, times and amounts on
// every page, and laying a text out costs far more than drawing its glyphs. What is kept is
// Pango's own result, runs of glyphs in their fonts with their clusters (bidi, joining and complex
// scripts included), so a kept text draws exactly as a fresh layout would and stays extractable.
//
// Keyed by font, size and text; at most `capacity` texts are kept, and the store is emptied when
// full, so its memory stays bounded whatever the report's length. One store belongs to its
// canvas's thread.

#include <cairo.h>
#include <pango/pango.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tillora {

enum class PdfFont { regular, bold };

using PdfLayoutPtr = std::unique_ptr<PangoLayout, void (*)(gpointer)>;

// One run of a shaped text: its glyphs in visual order, placed from the text's start on its
// baseline in points (y downwards), in one font, with the clusters that tie them to the run's text.
struct PdfGlyphRun {
    std::unique_ptr<cairo_scaled_font_t, void (*)(cairo_scaled_font_t*)> font{
        nullptr, cairo_scaled_font_destroy};
    std::vector<cairo_glyph_t> glyphs;
    std::string text;
    std::vector<cairo_text_cluster_t> clusters;
    cairo_text_cluster_flags_t cluster_flags = static_cast<cairo_text_cluster_flags_t>(0);
};

struct PdfShapedText {
    std::vector<PdfGlyphRun> runs;
    // A text with a character that no font holds stays a layout, which Pango draws with its
    // fallback box; it is drawn from its top, `ascent` points above the baseline.
    PdfLayoutPtr boxed{nullptr, g_object_unref};
    double ascent = 0;
};

class PdfShapedTexts {
  public:
    // Shapes in `context`, which must outlive the store.
    PdfShapedTexts(PangoContext* context, std::size_t capacity);
    PdfShapedTexts(const PdfShapedTexts&) = delete;
    PdfShapedTexts& operator=(const PdfShapedTexts&) = delete;

    // The text (malformed UTF-8 shaped as U+FFFD) in the font at the size; valid until the next
    // call or clear().
    const PdfShapedText& shaped(PdfFont font, double size_pt, std::string_view text);
    // Lets every kept text and layout go.
    void clear();

  private:
    PangoLayout* layout(PdfFont font, double size_pt, bool urdu);
    PdfShapedText shape(PdfFont font, double size_pt, const char* text);

    PangoContext* m_context;
    std::size_t m_capacity;
    // A layout per font, size and face list (Urdu's or the others'): its font description is the
    // one texts are itemized in, and it lays out a text that needs the fallback box.
    std::map<std::tuple<PdfFont, double, bool>, PdfLayoutPtr> m_layouts;
    std::unordered_map<std::string, PdfShapedText> m_texts;
    // The key of the text asked for, reused so that finding a kept text allocates nothing.
    std::string m_key;
};

}  // namespace tillora
