/*
 * Runs the qpdf and poppler command-line tools on a file and turns their printed output into
 * values that a test can compare. The paths are shell-quoted because each command is passed as one
 * line of text.
 */
#include "support/pdf_tools.h"

#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

namespace tillora::testing {

ToolRun qpdf_check(const std::filesystem::path& file) {
    return run_tool("qpdf --check " + shell_quoted(file));
}

std::map<std::string, std::string> pdf_info(const std::filesystem::path& file) {
    std::map<std::string, std::string> fields;
    const std::string text = run_tool("pdfinfo " + shell_quoted(file)).output;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Only the first colon splits the line, so a value may hold colons itself: "Title: A: B"
        // gives "A: B".
        const size_t value = line.find_first_not_of(' ', colon + 1);
        fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

std::string pdf_layout_text(const std::filesystem::path& file) {
    const std::string raw = run_tool("pdftotext -layout -enc UTF-8 " + shell_quoted(file) + " -").output;
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        // U+202B and U+202C, the embedding marks.
        if (raw.compare(i, 3, "\xE2\x80\xAB") == 0 || raw.compare(i, 3, "\xE2\x80\xAC") == 0) {
            // Each mark is three bytes long; the loop's own step skips the third.
            i += 2;
            continue;
        }
        // Looks at the text kept so far, not at raw, so blanks on both sides of a dropped mark
        // also become one.
        if (raw[i] == ' ' && !text.empty() && text.back() == ' ') continue;
        text += raw[i];
    }
    return text;
}

std::string pdf_fonts(const std::filesystem::path& file) {
    return run_tool("pdffonts " + shell_quoted(file)).output;
}

StreamCount pdf_stream_count(const std::filesystem::path& file) {
    StreamCount count;
    const nlohmann::json pdf = nlohmann::json::parse(
        run_tool("qpdf --json=2 --json-key=qpdf " + shell_quoted(file)).output, nullptr, false);
    // Output that is not JSON parses to a discarded value and leaves both counts at 0.
    if (!pdf.is_object() || !pdf.contains("qpdf")) return count;
    // In qpdf's version 2 JSON, the second element of this array maps each object to its content.
    for (const auto& object : pdf["qpdf"][1]) {
        if (!object.contains("stream")) continue;
        ++count.streams;
        if (!object["stream"]["dict"].contains("/Filter")) ++count.unfiltered;
    }
    return count;
}

std::vector<std::string> pdf_actual_texts(const std::filesystem::path& file) {
    // QDF form without object streams leaves the dictionaries uncompressed, so the entries can be
    // found by a text search.
    const std::string pdf =
        run_tool("qpdf --qdf --object-streams=disable " + shell_quoted(file) + " -").output;
    std::vector<std::string> texts;
    const std::string key = "/ActualText <";
    for (size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1)) {
        const size_t begin = at + key.size() + 4;  // after the byte order mark
        const size_t end = pdf.find('>', begin);
        if (end == std::string::npos) break;
        std::u16string units;
        // Four hex digits make one UTF-16 unit: after the mark, 00410042 gives "AB". Surrogate
        // pairs are joined in the conversion to UTF-8.
        for (size_t i = begin; i + 4 <= end; i += 4) {
            units += static_cast<char16_t>(std::stoi(pdf.substr(i, 4), nullptr, 16));
        }
        std::string utf8;
        icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())).toUTF8String(utf8);
        texts.push_back(utf8);
    }
    return texts;
}

}  // namespace tillora::testing
