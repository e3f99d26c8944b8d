/*
 * Cuts a JSON array that arrives in parts into the texts of its elements and passes each to the
 * sink as soon as it ends, so the whole array is never held here. State, nesting depth, string
 * flags and the unfinished element are members, so a part may end anywhere, even between a
 * backslash and the character it escapes.
 */
#include "util/json_array_reader.h"

namespace tillora {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void JsonArrayReader::refuse(State state, std::string_view why) {
    // The state is stored before the throw, so a reader that has refused stays refused.
    m_state = state;
    throw JsonArrayError(std::string(why));
}

void JsonArrayReader::end_element() {
    while (!m_element.empty() && is_space(m_element.back())) m_element.pop_back();
    // This catches "[,", "[1,,2]" and "[1,]"; the empty array "[]" never gets here.
    if (m_element.empty()) refuse(State::refused, "an empty element in the array");
    m_sink(m_element);
    m_element.clear();
}

void JsonArrayReader::feed(std::string_view part) {
    for (const char c : part) {
        switch (m_state) {
            case State::before:
                if (is_space(c)) continue;
                if (c != '[') refuse(State::not_array, "the text is not an array");
                m_state = State::first;
                continue;
            case State::first:
                if (is_space(c)) continue;
                if (c == ']') {
                    m_state = State::after;
                    continue;
                }
                // The character is not consumed: it leaves the switch and is handled below as the
                // first of an element.
                m_state = State::element;
                break;
            case State::after:
                if (!is_space(c)) refuse(State::refused, "text after the end of the array");
                continue;
            case State::not_array:
            case State::refused:
                // refuse() always throws, so control does not run on into the next case. Passing
                // m_state keeps the first reason, not_array or refused.
                refuse(m_state, "the text was refused");
            case State::element:
                break;
        }
        if (m_in_string) {
            // In "a\"]" the backslash shields the quote, so the string goes on and the bracket
            // after it counts as content.
            if (m_escaped) {
                m_escaped = false;
            } else if (c == '\\') {
                m_escaped = true;
            } else if (c == '"') {
                m_in_string = false;
            }
        } else if (c == '"') {
            m_in_string = true;
        } else if (c == '[' || c == '{') {
            // Commas and brackets below the top level belong to the element: [[1,2],3] gives
            // "[1,2]" and "3".
            ++m_depth;
        } else if ((c == ']' || c == '}') && m_depth > 0) {
            --m_depth;
        } else if (m_depth == 0 && (c == ',' || c == ']')) {
            end_element();
            // After a comma the state is `element`, not `first`, so a closing bracket straight
            // after it is an empty element and not the end.
            m_state = c == ']' ? State::after : State::element;
            continue;
        }
        // White space is dropped only before an element starts; later spaces are kept, and
        // end_element() cuts those at the end.
        if (m_element.empty() && is_space(c)) continue;
        // An element of exactly the limit is accepted. White space after it counts too, because it
        // is cut only when the element ends.
        if (m_element.size() == m_max_element_bytes)
            refuse(State::refused, "an element of the array is too long");
        m_element += c;
    }
}

}  // namespace tillora
