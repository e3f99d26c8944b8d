#pragma once
// Checks that a document's text (a receipt, a PDF's extracted text) holds the given lines in
// their order, each found after the one before it.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace tillora::testing {

inline void expect_in_order(const std::string& text, std::initializer_list<std::string> lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << "not found after offset " << at << ": " << line;
        if (found != std::string::npos) at = found + line.size();
    }
}

}  // namespace tillora::testing
