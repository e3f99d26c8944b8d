/*
 * Reads a workbook with libzip and libxml2 and boils its worksheet down to one string per row.
 * read_xlsx parses the archive's entries into a map of documents, checks that the parts it needs
 * are there, turns the styles into marks and then walks the rows. The nodes passed between the
 * helpers point into those documents, so the map has to outlive them. Problems it detects are
 * raised as non-fatal test failures, so the caller still gets the cells gathered so far.
 */
#include "support/xlsx_cells.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <memory>

namespace tillora::testing {
namespace {

// Discarding closes the archive without writing anything back, which suits one opened read-only.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct DocFreer {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFreer>;

std::string entry_bytes(zip_t* archive, const std::string& name) {
    zip_stat_t stat;
    // An entry that cannot be looked up or opened comes back empty; empty bytes do not parse, so
    // read_xlsx reports it as not well-formed.
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0) return "";
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    if (!file) return "";
    zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    return bytes;
}

std::string name_of(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

std::string attribute(const xmlNode* node, const char* key) {
    // libxml2 returns an allocated copy that must be freed here. An absent attribute and an empty
    // one both read as an empty string.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(key));
    if (!value) return "";
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

std::string content(const xmlNode* node) {
    // A null node is allowed and gives empty text, so a number cell without a value element reads
    // as nothing after the equals sign.
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// Looks at direct children only, by local name without a namespace prefix. The node itself must
// not be null.
std::vector<const xmlNode*> children(const xmlNode* node, const std::string& name) {
    std::vector<const xmlNode*> found;
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && name_of(child) == name) found.push_back(child);
    }
    return found;
}

const xmlNode* child(const xmlNode* node, const std::string& name) {
    auto found = children(node, name);
    return found.empty() ? nullptr : found.front();
}

// Style index to its mark: * for a bold font without fill, # for bold on a solid fill, $ for the
// money format "#,##0.00".
std::map<std::string, std::string> style_marks(const xmlNode* styles, std::string& header_fill) {
    std::vector<bool> bold_fonts;
    for (const xmlNode* font : children(child(styles, "fonts"), "font")) {
        bold_fonts.push_back(child(font, "b") != nullptr);
    }
    std::vector<std::string> fills;
    for (const xmlNode* fill : children(child(styles, "fills"), "fill")) {
        const xmlNode* pattern = child(fill, "patternFill");
        const xmlNode* color = pattern ? child(pattern, "fgColor") : nullptr;
        // Each fill keeps its place, since a style refers to it by position. One that is not solid
        // or has no rgb colour becomes an empty string and counts as no fill.
        fills.push_back(pattern && attribute(pattern, "patternType") == "solid" && color
                            ? attribute(color, "rgb")
                            : "");
    }
    // The built-in format 4 or a format of its own with the same code.
    std::vector<std::string> money_formats = {"4"};
    if (const xmlNode* formats = child(styles, "numFmts")) {
        for (const xmlNode* format : children(formats, "numFmt")) {
            if (attribute(format, "formatCode") == "#,##0.00")
                money_formats.push_back(attribute(format, "numFmtId"));
        }
    }
    std::map<std::string, std::string> marks;
    int index = 0;
    for (const xmlNode* xf : children(child(styles, "cellXfs"), "xf")) {
        const size_t font = std::stoul(attribute(xf, "fontId"));
        const size_t fill = std::stoul(attribute(xf, "fillId"));
        const bool bold = font < bold_fonts.size() && bold_fonts[font];
        const bool filled = fill < fills.size() && !fills[fill].empty();
        // With several filled styles the last one decides the colour.
        if (filled) header_fill = fills[fill];
        const bool money = std::find(money_formats.begin(), money_formats.end(),
                                     attribute(xf, "numFmtId")) != money_formats.end();
        // A fill wins over bold and bold over money, so a bold money style on a solid fill gets #
        // alone. The key is the style's position in cellXfs, counted from 0, which is what a
        // cell's s attribute holds.
        marks.emplace(std::to_string(index++), filled ? "#" : bold ? "*" : money ? "$" : "");
    }
    return marks;
}

std::string shown(std::string text) {
    if (text == std::string(120, '=')) return "==";
    if (text == std::string(120, '-')) return "--";
    return text;
}

}  // namespace

XlsxCells read_xlsx(const std::filesystem::path& file) {
    XlsxCells cells;
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(file.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        ADD_FAILURE() << file << " is not a ZIP archive (" << error << ")";
        return cells;
    }
    std::map<std::string, Doc> docs;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
        const std::string name = zip_get_name(archive.get(), i, 0);
        cells.parts.push_back(name);
        const std::string bytes = entry_bytes(archive.get(), name);
        Doc doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        if (!doc) {
            ADD_FAILURE() << name << " is not well-formed XML";
            // Going on with the next entry reports every malformed part in one run.
            continue;
        }
        docs[name] = std::move(doc);
    }
    auto root = [&](const std::string& name) -> const xmlNode* {
        auto found = docs.find(name);
        return found == docs.end() ? nullptr : xmlDocGetRootElement(found->second.get());
    };
    // A part that did not parse is not in the map either, so it also ends the read here; the code
    // below uses these roots without a null check.
    if (!root("xl/workbook.xml") || !root("xl/styles.xml") || !root("xl/worksheets/sheet1.xml")) {
        ADD_FAILURE() << "a workbook part is missing";
        return cells;
    }
    for (const xmlNode* sheet : children(child(root("xl/workbook.xml"), "sheets"), "sheet")) {
        cells.sheet_names.push_back(attribute(sheet, "name"));
    }
    const auto marks = style_marks(root("xl/styles.xml"), cells.header_fill);
    const xmlNode* data = child(root("xl/worksheets/sheet1.xml"), "sheetData");
    for (const xmlNode* row : children(data, "row")) {
        std::string line;
        for (const xmlNode* cell : children(row, "c")) {
            std::string ref = attribute(cell, "r");
            // Drops the row number from the cell reference, so B12 becomes B.
            while (!ref.empty() && std::isdigit(static_cast<unsigned char>(ref.back()))) {
                ref.pop_back();
            }
            const std::string type = attribute(cell, "t");
            if (!line.empty()) line += ' ';
            line += ref;
            // Inline strings and numbers are decoded. Another type shows as its code after a
            // question mark, so a shared string in column B reads B?s.
            if (type == "inlineStr") {
                line += '"' + shown(content(child(cell, "is"))) + '"';
            } else if (type.empty() || type == "n") {
                line += '=' + content(child(cell, "v"));
            } else {
                line += "?" + type;
            }
            const std::string style = attribute(cell, "s");
            // A style index unknown to the marks adds a question mark, while a known plain style
            // adds nothing.
            if (!style.empty()) line += marks.count(style) ? marks.at(style) : "?";
        }
        // The sheet counts rows from 1 and the map from 0, so row 12 is stored under 11. A row
        // without cells is kept as an empty string.
        cells.rows[std::stoi(attribute(row, "r")) - 1] = line;
    }
    return cells;
}

}  // namespace tillora::testing
