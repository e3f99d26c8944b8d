#pragma once
// A written PDF file as the outside validators see it: qpdf's structure check, pdfinfo's fields,
// pdftotext's text in its layout and pdffonts' fonts. A test skips (GTEST_SKIP with the tool's
// name) when a validator is not installed.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tillora::testing {

// The name of the first of qpdf, pdfinfo, pdftotext and pdffonts that is not on the PATH, if any.
std::optional<std::string> missing_pdf_tool();

struct ToolRun {
    int status = -1;     // the exit status
    std::string output;  // standard output and error together
};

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
