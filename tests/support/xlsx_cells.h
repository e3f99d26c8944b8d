#pragma once
// A written workbook read back the way a spreadsheet program reads it: the ZIP archive opened,
// every XML part parsed (a part that is not well-formed fails the read), and the one worksheet's
// cells listed with their types and formats.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tillora::testing {

struct XlsxCells {
    std::vector<std::string> parts;        // every entry of the archive
    std::vector<std::string> sheet_names;  // from xl/workbook.xml
    // Row number (0-based) to the row's cells in column order, each as
    //   A"text"   a text cell      A=94.5  a number cell (the stored digits)
    // followed by * for the Bold format, # for the Header format and $ for the Money format; a
    // text of 120 "=" or "-"
    // reads "==" or "--".
    std::map<int, std::string> rows;
    std::string header_fill;  // the Header format's fill colour, "FFE5E7EB"
};

// Fails the calling test (and answers what it has) when the file is not a whole workbook.
XlsxCells read_xlsx(const std::filesystem::path& file);

}  // namespace tillora::testing
