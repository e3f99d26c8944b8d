#include "services/reports/pdf_canvas.h"

#include <cairo-pdf.h>
#include <fmt/format.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>
#include <vector>

#include "util/command_error.h"
#include "util/utf8.h"

namespace tillora {
namespace {

constexpr double k_points_per_mm = 72.0 / 25.4;

// The families tried in order before fontconfig's own fallback: Latin, Greek and Cyrillic in
// Liberation Sans, then the Arabic and Devanagari faces. Fontconfig alone would take a Kufi or
// a DejaVu face for Arabic, which readers find foreign in a shop's names.
constexpr const char* k_families = "Liberation Sans,Noto Naskh Arabic,Noto Sans Devanagari";
// Urdu is written in Nastaliq; its text is told from Arabic by the letters only Urdu uses.
constexpr const char* k_urdu_families =
    "Liberation Sans,Noto Nastaliq Urdu,Noto Naskh Arabic,Noto Sans Devanagari";

bool is_urdu(const char* text) {
    for (const char* p = text; *p; p = g_utf8_next_char(p)) {
        switch (g_utf8_get_char(p)) {
            case 0x0679:  // tteh
            case 0x0688:  // ddal
            case 0x0691:  // rreh
            case 0x06BA:  // noon ghunna
            case 0x06BE:  // heh doachashmee
            case 0x06C1:  // heh goal
            case 0x06D2:  // yeh barree
            case 0x06D3:
                return true;
            default:
                break;
        }
    }
    return false;
}

// Fontconfig matches by weight before it reads a face's style name, and some faces give their bold
// file the regular weight (Noto Nastaliq Urdu does in Debian 12), so a regular text could come out
// bold. Asking for the style by its name as well picks the right file.
void ask_for_style_by_name(FcPattern* pattern, gpointer) {
    double weight = FC_WEIGHT_REGULAR;
    int whole_weight = 0;
    if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &whole_weight) == FcResultMatch) {
        weight = whole_weight;
    } else if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) != FcResultMatch) {
        return;
    }
    FcPatternAddString(
        pattern, FC_STYLE,
        reinterpret_cast<const FcChar8*>(weight >= FC_WEIGHT_BOLD ? "Bold" : "Regular"));
}

// The reports' font map, apart from the one the desktop's widgets use, so that its matching rule
// and its caches are the reports' own. One for the process, used only by a canvas and so only
// with the writer turn held: a font map is not safe to use from two threads at once. It is never
// destroyed, as releasing its fonts closes cairo's faces, which only a holder of the turn may do.
PangoFontMap* report_font_map() {
    static PangoFontMap* const map = [] {
        PangoFontMap* created = pango_cairo_font_map_new();
        if (PANGO_IS_FC_FONT_MAP(created)) {
            pango_fc_font_map_set_default_substitute(PANGO_FC_FONT_MAP(created),
                                                     ask_for_style_by_name, nullptr, nullptr);
        }
        return created;
    }();
    return map;
}

double x_points(double x) { return x * k_points_per_mm; }
double y_points(double y) { return (PdfCanvas::k_page_height - y) * k_points_per_mm; }

// Valid UTF-8 for Pango, which refuses anything else: malformed bytes become U+FFFD.
std::unique_ptr<gchar, void (*)(gpointer)> valid_text(std::string_view text) {
    return {g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())), g_free};
}

cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<PdfCanvas::Sink*>(closure);
    if (std::fwrite(data, 1, length, sink->file) == length) return CAIRO_STATUS_SUCCESS;
    if (!sink->error) sink->error = errno ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
}

// Nastaliq sets a word's letters on a descending slope, so a text extractor that reads glyph by
// glyph takes the higher letters for another line. Drawing each word as one cluster makes the PDF
// carry the word's whole text, in logical order, as the replacement text of its glyphs, which
// keeps the word on its line; the spaces stay clusters of their own.
void show_words_as_clusters(cairo_t* cr, PangoLayout* layout, double x, double top) {
    const char* text = pango_layout_get_text(layout);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        if (!run) continue;
        PangoRectangle extents;
        pango_layout_iter_get_run_extents(iter, nullptr, &extents);
        const double baseline = static_cast<double>(pango_layout_iter_get_baseline(iter));
        PangoGlyphItem* whole = pango_glyph_item_copy(run);
        const char* item_text = text + whole->item->offset;
        for (int i = 0; i < whole->glyphs->num_glyphs; ++i) {
            int start = whole->glyphs->log_clusters[i];
            if (item_text[start] != ' ') {
                while (start > 0 && item_text[start - 1] != ' ') --start;
            }
            whole->glyphs->log_clusters[i] = start;
        }
        cairo_move_to(cr, x + static_cast<double>(extents.x) / PANGO_SCALE,
                      top + baseline / PANGO_SCALE);
        pango_cairo_show_glyph_item(cr, text, whole);
        pango_glyph_item_free(whole);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
}

[[noreturn]] void fail_with(int error) {
    throw CommandError(std::generic_category().message(error));
}

}  // namespace

PdfCanvas::PdfCanvas(const std::filesystem::path& file, std::string_view title)
    : m_surface(nullptr, cairo_surface_destroy),
      m_cairo(nullptr, cairo_destroy),
      m_pango(nullptr, g_object_unref) {
    m_sink.file = std::fopen(file.c_str(), "wb");
    if (!m_sink.file) fail_with(errno);
    m_surface.reset(cairo_pdf_surface_create_for_stream(
        write_to_file, &m_sink, x_points(k_page_width), k_page_height * k_points_per_mm));
    const std::string title_text(title);
    cairo_pdf_surface_set_metadata(m_surface.get(), CAIRO_PDF_METADATA_TITLE, title_text.c_str());
    cairo_pdf_surface_set_metadata(m_surface.get(), CAIRO_PDF_METADATA_CREATOR, "Tillora Manager");
    m_cairo.reset(cairo_create(m_surface.get()));
    m_pango.reset(pango_font_map_create_context(report_font_map()));
    pango_cairo_update_context(m_cairo.get(), m_pango.get());
    // Unhinted metrics keep glyph positions exact on a page that is not a screen.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(m_pango.get(), options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(m_pango.get(), FALSE);
}

PdfCanvas::~PdfCanvas() {
    m_shaped.clear();
    m_layouts.clear();
    m_pango.reset();
    m_cairo.reset();
    m_surface.reset();
    if (m_sink.file) std::fclose(m_sink.file);
}

void PdfCanvas::new_page() { cairo_show_page(m_cairo.get()); }

void PdfCanvas::fill_rect(double x, double y, double width, double height, PdfColour colour) {
    cairo_t* cr = m_cairo.get();
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_rectangle(cr, x_points(x), y_points(y + height), x_points(width), x_points(height));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

void PdfCanvas::line(double x1, double y1, double x2, double y2, double width_pt,
                     PdfColour colour) {
    cairo_t* cr = m_cairo.get();
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr, width_pt);
    cairo_move_to(cr, x_points(x1), y_points(y1));
    cairo_line_to(cr, x_points(x2), y_points(y2));
    cairo_stroke(cr);
}

PangoLayout* PdfCanvas::layout(PdfFont font, double size_pt, bool urdu) {
    const auto key = std::make_tuple(font, size_pt, urdu);
    auto found = m_layouts.find(key);
    if (found != m_layouts.end()) return found->second.get();
    PangoLayout* layout = pango_layout_new(m_pango.get());
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, urdu ? k_urdu_families : k_families);
    pango_font_description_set_weight(
        description, font == PdfFont::bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // The user space of the page is in points, so the size is given in its units.
    pango_font_description_set_absolute_size(description, size_pt * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    m_layouts.emplace(key,
                      std::unique_ptr<PangoLayout, void (*)(gpointer)>(layout, g_object_unref));
    return layout;
}

void PdfCanvas::text(double x, double baseline, std::string_view text, PdfFont font,
                     double size_pt) {
    if (text.empty()) return;
    const auto valid = valid_text(text);
    const bool urdu = is_urdu(valid.get());
    PangoLayout* layout = nullptr;
    if (urdu) {
        layout = this->layout(font, size_pt, urdu);
        pango_layout_set_text(layout, valid.get(), -1);
    } else {
        std::string key =
            fmt::format("{}|{}|{}", font == PdfFont::bold ? 'b' : 'r', size_pt, valid.get());
        auto found = m_shaped.find(key);
        if (found == m_shaped.end()) {
            if (m_shaped.size() >= k_shaped_texts) m_shaped.clear();
            PangoLayout* shaped = pango_layout_copy(this->layout(font, size_pt, false));
            pango_layout_set_text(shaped, valid.get(), -1);
            found = m_shaped
                        .emplace(std::move(key), std::unique_ptr<PangoLayout, void (*)(gpointer)>(
                                                     shaped, g_object_unref))
                        .first;
        }
        layout = found->second.get();
    }
    cairo_t* cr = m_cairo.get();
    cairo_set_source_rgb(cr, 0, 0, 0);
    const double ascent = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    const double top = y_points(baseline) - ascent;
    if (urdu) {
        show_words_as_clusters(cr, layout, x_points(x), top);
        return;
    }
    cairo_move_to(cr, x_points(x), top);
    pango_cairo_show_layout(cr, layout);
}

void PdfCanvas::finish() {
    m_shaped.clear();
    m_layouts.clear();
    cairo_surface_finish(m_surface.get());
    const cairo_status_t status = cairo_surface_status(m_surface.get());
    std::FILE* file = m_sink.file;
    m_sink.file = nullptr;
    const bool closed = std::fclose(file) == 0;
    if (m_sink.error) fail_with(m_sink.error);
    if (!closed) fail_with(errno);
    if (status != CAIRO_STATUS_SUCCESS) throw CommandError(cairo_status_to_string(status));
}

size_t pdf_character_count(std::string_view text) { return utf8_character_count(text); }

double pdf_centred_x(std::string_view text, double size_pt) {
    const double n = static_cast<double>(pdf_character_count(text));
    return std::max(15.0, (PdfCanvas::k_page_width - n * size_pt * 0.4) / 2);
}

double pdf_right_aligned_x(std::string_view text, double x, double width, double size_pt) {
    const double n = static_cast<double>(pdf_character_count(text));
    return std::max(x + 0.5, x + width - 1.5 - n * size_pt * 0.25);
}

std::string pdf_cut_to_width(std::string_view text, double width) {
    const size_t capacity = width > 0 ? static_cast<size_t>(std::floor(width / 1.75)) : 0;
    const auto valid = valid_text(text);
    const glong characters = g_utf8_strlen(valid.get(), -1);
    if (capacity <= 2 || static_cast<size_t>(characters) <= capacity) return valid.get();
    std::vector<PangoLogAttr> attributes(static_cast<size_t>(characters) + 1);
    pango_get_log_attrs(valid.get(), -1, -1, pango_language_get_default(), attributes.data(),
                        static_cast<int>(attributes.size()));
    size_t keep = capacity - 2;
    while (keep > 0 && !attributes[keep].is_cursor_position) --keep;
    const gchar* begin = valid.get();
    const gchar* end = g_utf8_offset_to_pointer(begin, static_cast<glong>(keep));
    return std::string(begin, static_cast<size_t>(end - begin)) + "..";
}

}  // namespace tillora
