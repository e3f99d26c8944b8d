#pragma once
// A written PDF file as the outside validators see it: qpdf's structure check, pdfinfo's fields,
// pdftotext's text in its layout and pdffonts' fonts. A test asks for them first with
// REQUIRE_PDF_TOOLS(), which fails it with the package to install when one is missing.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/system_tools.h"

namespace tillora::testing {

#define REQUIRE_PDF_TOOLS()                                                            \
    REQUIRE_TOOLS({"qpdf", "qpdf"}, {"pdfinfo", "poppler-utils"},                       \
                  {"pdftotext", "poppler-utils"}, {"pdffonts", "poppler-utils"})

ToolRun qpdf_check(const std::filesystem::path& file);
// "Title", "Pages", "Page size" ... as pdfinfo prints them, values trimmed.
std::map<std::string, std::string> pdf_info(const std::filesystem::path& file);
// The text of every page in its layout, pages separated by form feeds, with each run of blanks
// made one blank and the marks that pdftotext puts around right-to-left text left out.
std::string pdf_layout_text(const std::filesystem::path& file);
// pdffonts' listing of the embedded fonts, one line a font.
std::string pdf_fonts(const std::filesystem::path& file);

// The number of the document's streams, and of those stored without a compression filter.
struct StreamCount {
    size_t streams = 0;
    size_t unfiltered = 0;
};
StreamCount pdf_stream_count(const std::filesystem::path& file);

// The texts that the document carries for groups of glyphs (its ActualText entries), in order.
std::vector<std::string> pdf_actual_texts(const std::filesystem::path& file);

}  // namespace tillora::testing
