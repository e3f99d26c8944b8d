/*
 * Checks a reader that takes JSON array text in parts and hands each element's source text to a
 * callback. The read() helper feeds a text in steps of a chosen size and gathers the elements and
 * the final state into one record. The tests cover complete arrays, texts that stop early and
 * texts that are refused.
 */
#include "util/json_array_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tillora {
namespace {

struct Read {
    std::vector<std::string> elements;
    bool closed = false;
    bool refused = false;
    bool not_an_array = false;
};

// The text fed `step` bytes at a time, so that every element is also cut across parts.
Read read(const std::string& text, std::size_t step, std::size_t max_element_bytes = 64) {
    Read result;
    // Each element is copied into its own string, so the record doesn't depend on how long the
    // view stays valid.
    JsonArrayReader reader([&](std::string_view element) { result.elements.emplace_back(element); },
                           max_element_bytes);
    try {
        for (std::size_t at = 0; at < text.size(); at += step)
            reader.feed(std::string_view(text).substr(at, step));
    } catch (const JsonArrayError&) {
        // The state is still read after a refusal, and elements handed out before it stay in the
        // record.
        result.refused = true;
    }
    result.closed = reader.closed();
    result.not_an_array = reader.not_an_array();
    return result;
}

using Elements = std::vector<std::string>;

TEST(JsonArrayReader, HandsOutEachElementWholeHoweverTheTextIsCut) {
    // White space around an element is dropped, but inside it is kept, as in {"a" : 1}. Brackets,
    // commas and escaped quotes within a string must not end the element.
    const struct {
        const char* text;
        Elements elements;
    } cases[] = {
        {"[]", {}},
        {" \n[ \r\n\t] \n", {}},
        {"[1]", {"1"}},
        {R"([{"a":1}, {"b":[2,3]} ,null,"x"])", {R"({"a":1})", R"({"b":[2,3]})", "null", R"("x")"}},
        {R"([ "a,b]", "c\"],{", "d\\", "\\\"" ])",
         {R"("a,b]")", R"("c\"],{")", R"("d\\")", R"("\\\"")"}},
        {R"([[[],[{}]],{"k":{"l":[1,{"m":"]"}]}}])",
         {R"([[],[{}]])", R"({"k":{"l":[1,{"m":"]"}]}})"}},
        {"[\n{\"a\" : 1}\n,\n2\n]", {"{\"a\" : 1}", "2"}},
    };
    for (const auto& [text, elements] : cases) {
        // Step 1 cuts at every byte, inside escapes too; step 1000 is longer than each text and
        // feeds it in one part.
        for (const std::size_t step : {1u, 2u, 3u, 7u, 1000u}) {
            const Read result = read(text, step);
            EXPECT_FALSE(result.refused) << text << " by " << step;
            EXPECT_TRUE(result.closed) << text << " by " << step;
            EXPECT_EQ(result.elements, elements) << text << " by " << step;
        }
    }
}

// A text that stops before its ']' is not closed, whatever it handed out so far.
TEST(JsonArrayReader, ATextCutShortIsNeverClosed) {
    const struct {
        const char* text;
        Elements elements;
    } cases[] = {
        {"", {}},
        {"  ", {}},
        {"[", {}},
        {"[1", {}},
        {"[1,", {"1"}},
        {"[1,2", {"1"}},
        {R"(["a]")", {}},
        {R"([{"a":[1]})", {}},
        {R"([{"a":1},{"b":"x\"])", {R"({"a":1})"}},
    };
    // "[1" hands out nothing, because the next part could make the number 12. Only the comma in
    // "[1," shows that the element is over.
    for (const auto& [text, elements] : cases) {
        for (const std::size_t step : {1u, 1000u}) {
            const Read result = read(text, step);
            EXPECT_FALSE(result.refused) << text;
            EXPECT_FALSE(result.closed) << text;
            EXPECT_EQ(result.elements, elements) << text;
        }
    }
}

TEST(JsonArrayReader, RefusesWhatIsNoArrayOrHasAnEmptyOrTooLongElement) {
    // Two quotes and 62 letters make 64 bytes, the default limit of read(). The extra x in the
    // last case makes 65 and is refused.
    const std::string long_element = "\"" + std::string(62, 'x') + "\"";  // 64 bytes: the limit
    const struct {
        std::string text;
        bool not_an_array;
    } cases[] = {
        {R"({"sales":[]})", true}, {"null", true},     {"x[1]", true},
        {"[1],", false},           {"[1] [2]", false}, {"[,1]", false},
        {"[1,]", false},           {"[1,,2]", false},  {"[" + long_element + "x]", false},
    };
    for (const auto& [text, not_an_array] : cases) {
        const Read result = read(text, 1);
        EXPECT_TRUE(result.refused) << text;
        // "[1]," has already met its closing bracket when the comma arrives, so the refusal must
        // also take back the closed state.
        EXPECT_FALSE(result.closed) << text;
        EXPECT_EQ(result.not_an_array, not_an_array) << text;
    }
    const Read at_the_limit = read("[" + long_element + "]", 1);
    EXPECT_TRUE(at_the_limit.closed);
    EXPECT_EQ(at_the_limit.elements, Elements{long_element});
}

}  // namespace
}  // namespace tillora
