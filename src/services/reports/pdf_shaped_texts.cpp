#include "services/reports/pdf_shaped_texts.h"

#include <pango/pangocairo.h>

#include <cstring>

namespace tillora {
namespace {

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

// Nastaliq sets a word's letters on a descending slope, so a text extractor that reads glyph by
// glyph takes the higher letters for another line. Making each word one cluster makes the PDF
// carry the word's whole text, in logical order, as the replacement text of its glyphs, which
// keeps the word on its line; the spaces stay clusters of their own.
void make_words_clusters(PangoGlyphItem* item, const char* text) {
    const char* item_text = text + item->item->offset;
    for (int i = 0; i < item->glyphs->num_glyphs; ++i) {
        int start = item->glyphs->log_clusters[i];
        if (item_text[start] != ' ') {
            while (start > 0 && item_text[start - 1] != ' ') --start;
        }
        item->glyphs->log_clusters[i] = start;
    }
}

// A glyph that no font holds; an unknown space is drawn as nothing, like an empty glyph.
bool is_box(PangoGlyph glyph) {
    return (glyph & PANGO_GLYPH_UNKNOWN_FLAG) && glyph != (0x20 | PANGO_GLYPH_UNKNOWN_FLAG);
}
bool is_drawn(PangoGlyph glyph) {
    return glyph != PANGO_GLYPH_EMPTY && !(glyph & PANGO_GLYPH_UNKNOWN_FLAG);
}

// The run's glyphs placed from x (points) on the baseline, and its clusters in logical order, as
// Pango's cairo renderer hands them to cairo.
PdfGlyphRun glyph_run(PangoGlyphItem* item, const char* text, double x) {
    PdfGlyphRun run;
    run.font.reset(cairo_scaled_font_reference(
        pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->item->analysis.font))));
    const PangoGlyphString* glyphs = item->glyphs;
    int position = 0;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& glyph = glyphs->glyphs[i];
        if (is_drawn(glyph.glyph)) {
            run.glyphs.push_back(
                {glyph.glyph,
                 x + static_cast<double>(position + glyph.geometry.x_offset) / PANGO_SCALE,
                 static_cast<double>(glyph.geometry.y_offset) / PANGO_SCALE});
        }
        position += glyph.geometry.width;
    }
    run.text.assign(text + item->item->offset, static_cast<std::size_t>(item->item->length));
    const bool backward = item->item->analysis.level % 2 == 1;
    if (backward) run.cluster_flags = CAIRO_TEXT_CLUSTER_FLAG_BACKWARD;
    PangoGlyphItemIter iter;
    for (gboolean more = pango_glyph_item_iter_init_start(&iter, item, text); more;
         more = pango_glyph_item_iter_next_cluster(&iter)) {
        int drawn = 0;
        const int step = backward ? -1 : 1;
        for (int i = iter.start_glyph; i != iter.end_glyph; i += step) {
            if (is_drawn(glyphs->glyphs[i].glyph)) ++drawn;
        }
        run.clusters.push_back({iter.end_index - iter.start_index, drawn});
    }
    return run;
}

}  // namespace

PdfShapedTexts::PdfShapedTexts(PangoContext* context, std::size_t capacity)
    : m_context(context), m_capacity(capacity) {}

const PdfShapedText& PdfShapedTexts::shaped(PdfFont font, double size_pt, std::string_view text) {
    m_key.clear();
    m_key.push_back(font == PdfFont::bold ? 'b' : 'r');
    m_key.append(reinterpret_cast<const char*>(&size_pt), sizeof size_pt);
    m_key.append(text);
    auto found = m_texts.find(m_key);
    if (found != m_texts.end()) return found->second;
    if (m_texts.size() >= m_capacity) m_texts.clear();
    const std::unique_ptr<gchar, void (*)(gpointer)> valid(
        g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())), g_free);
    return m_texts.emplace(m_key, shape(font, size_pt, valid.get())).first->second;
}

void PdfShapedTexts::clear() {
    m_texts.clear();
    m_layouts.clear();
}

PangoLayout* PdfShapedTexts::layout(PdfFont font, double size_pt, bool urdu) {
    const auto key = std::make_tuple(font, size_pt, urdu);
    auto found = m_layouts.find(key);
    if (found != m_layouts.end()) return found->second.get();
    PangoLayout* layout = pango_layout_new(m_context);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, urdu ? k_urdu_families : k_families);
    pango_font_description_set_weight(
        description, font == PdfFont::bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // The user space of the page is in points, so the size is given in its units.
    pango_font_description_set_absolute_size(description, size_pt * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    return m_layouts.emplace(key, PdfLayoutPtr(layout, g_object_unref)).first->second.get();
}

// The text's items in the font, each shaped, in visual order from its start: what a one-line
// layout makes of it, without the line breaking and cursor analysis that a layout adds and that a
// text on a page never needs.
PdfShapedText PdfShapedTexts::shape(PdfFont font, double size_pt, const char* text) {
    const bool urdu = is_urdu(text);
    PangoLayout* layout = this->layout(font, size_pt, urdu);
    const int length = static_cast<int>(std::strlen(text));
    // A text runs in the direction of its first strong character, as a layout decides it; Pango
    // marks the function it decides with as deprecated for other callers.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    PangoDirection direction = pango_find_base_dir(text, length);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (direction == PANGO_DIRECTION_NEUTRAL) direction = pango_context_get_base_dir(m_context);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes,
                           pango_attr_font_desc_new(pango_layout_get_font_description(layout)));
    GList* items =
        pango_itemize_with_base_dir(m_context, direction, text, 0, length, attributes, nullptr);
    pango_attr_list_unref(attributes);
    GList* visual = pango_reorder_items(items);
    PdfShapedText shaped;
    int x = 0;
    for (GList* link = visual; link; link = link->next) {
        PangoItem* item = static_cast<PangoItem*>(link->data);
        PangoGlyphItem glyph_item{item, pango_glyph_string_new(), 0, 0, 0};
        pango_shape_with_flags(text + item->offset, item->length, text, length, &item->analysis,
                               glyph_item.glyphs, PANGO_SHAPE_NONE);
        if (urdu) make_words_clusters(&glyph_item, text);
        bool boxed = false;
        for (int i = 0; i < glyph_item.glyphs->num_glyphs && !boxed; ++i) {
            boxed = is_box(glyph_item.glyphs->glyphs[i].glyph);
        }
        if (!boxed) {
            shaped.runs.push_back(
                glyph_run(&glyph_item, text, static_cast<double>(x) / PANGO_SCALE));
            x += pango_glyph_string_get_width(glyph_item.glyphs);
        }
        pango_glyph_string_free(glyph_item.glyphs);
        if (boxed) {
            shaped.runs.clear();
            pango_layout_set_text(layout, text, -1);
            shaped.boxed.reset(pango_layout_copy(layout));
            shaped.ascent = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
            break;
        }
    }
    g_list_free(visual);
    g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
    return shaped;
}

}  // namespace tillora
