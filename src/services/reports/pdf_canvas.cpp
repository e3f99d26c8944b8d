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

[[noreturn]] void fail_with(int error) {
    throw CommandError(std::generic_category().message(error));
}

}  // namespace

// Texts kept by a writer: enough for a report's repeated labels, names and amounts.
constexpr std::size_t k_kept_texts = 4096;

PdfCanvas::PdfCanvas(const std::filesystem::path& file, std::string_view title, PdfGlyphs glyphs)
    : m_surface(nullptr, cairo_surface_destroy),
      m_cairo(nullptr, cairo_destroy),
      m_pango(pango_font_map_create_context(report_font_map()), g_object_unref),
      m_glyphs(glyphs),
      m_texts(m_pango.get(), glyphs == PdfGlyphs::bare ? SIZE_MAX : k_kept_texts) {
    m_sink.file = std::fopen(file.c_str(), "wb");
    if (!m_sink.file) fail_with(errno);
    m_surface.reset(cairo_pdf_surface_create_for_stream(
        write_to_file, &m_sink, x_points(k_page_width), k_page_height * k_points_per_mm));
    const std::string title_text(title);
    cairo_pdf_surface_set_metadata(m_surface.get(), CAIRO_PDF_METADATA_TITLE, title_text.c_str());
    cairo_pdf_surface_set_metadata(m_surface.get(), CAIRO_PDF_METADATA_CREATOR, "Tillora Manager");
    m_cairo.reset(cairo_create(m_surface.get()));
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
    m_pending.font.reset();
    m_texts.clear();
    m_pango.reset();
    m_cairo.reset();
    m_surface.reset();
    if (m_sink.file) std::fclose(m_sink.file);
}

void PdfCanvas::new_page() {
    hand_over_texts();
    cairo_show_page(m_cairo.get());
}

void PdfCanvas::fill_rect(double x, double y, double width, double height, PdfColour colour) {
    hand_over_texts();
    cairo_t* cr = m_cairo.get();
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    m_black = false;
    cairo_rectangle(cr, x_points(x), y_points(y + height), x_points(width), x_points(height));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

void PdfCanvas::line(double x1, double y1, double x2, double y2, double width_pt,
                     PdfColour colour) {
    hand_over_texts();
    cairo_t* cr = m_cairo.get();
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    m_black = false;
    cairo_set_line_width(cr, width_pt);
    cairo_move_to(cr, x_points(x1), y_points(y1));
    cairo_line_to(cr, x_points(x2), y_points(y2));
    cairo_stroke(cr);
}

void PdfCanvas::text(double x, double baseline, std::string_view text, PdfFont font,
                     double size_pt) {
    if (text.empty()) return;
    const PdfShapedText& shaped = m_texts.shaped(font, size_pt, text);
    cairo_t* cr = m_cairo.get();
    if (!m_black) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        m_black = true;
    }
    const double origin_x = x_points(x);
    const double origin_y = y_points(baseline);
    if (shaped.boxed) {
        hand_over_texts();
        cairo_move_to(cr, origin_x, origin_y - shaped.ascent);
        pango_cairo_show_layout(cr, shaped.boxed.get());
        return;
    }
    for (const PdfGlyphRun& run : shaped.runs) draw_run(run, origin_x, origin_y);
}

// Bare glyphs and right-to-left runs, whose clusters cairo reads from the end of their glyphs,
// are handed over a run at a time.
void PdfCanvas::draw_run(const PdfGlyphRun& run, double x, double y) {
    const bool batched =
        m_glyphs == PdfGlyphs::with_text && !(run.cluster_flags & CAIRO_TEXT_CLUSTER_FLAG_BACKWARD);
    if (!batched || m_pending.font.get() != run.font.get()) hand_over_texts();
    if (!m_pending.font) m_pending.font.reset(cairo_scaled_font_reference(run.font.get()));
    for (const cairo_glyph_t& glyph : run.glyphs) {
        m_pending.glyphs.push_back({glyph.index, x + glyph.x, y + glyph.y});
    }
    m_pending.text += run.text;
    m_pending.clusters.insert(m_pending.clusters.end(), run.clusters.begin(), run.clusters.end());
    if (!batched) hand_over_texts(run.cluster_flags);
}

void PdfCanvas::hand_over_texts(cairo_text_cluster_flags_t cluster_flags) {
    if (!m_pending.font) return;
    cairo_t* cr = m_cairo.get();
    cairo_set_scaled_font(cr, m_pending.font.get());
    const int glyphs = static_cast<int>(m_pending.glyphs.size());
    if (m_glyphs == PdfGlyphs::bare) {
        cairo_show_glyphs(cr, m_pending.glyphs.data(), glyphs);
    } else {
        cairo_show_text_glyphs(cr, m_pending.text.data(), static_cast<int>(m_pending.text.size()),
                               m_pending.glyphs.data(), glyphs, m_pending.clusters.data(),
                               static_cast<int>(m_pending.clusters.size()), cluster_flags);
    }
    m_pending.font.reset();
    m_pending.glyphs.clear();
    m_pending.text.clear();
    m_pending.clusters.clear();
}

void PdfCanvas::finish() {
    hand_over_texts();
    m_pending.font.reset();
    m_texts.clear();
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
    // Most cells are valid and fit: they are taken as they are, without a copy made valid first.
    if (g_utf8_validate_len(text.data(), text.size(), nullptr) &&
        (capacity <= 2 || utf8_character_count(text) <= capacity)) {
        return std::string(text);
    }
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
