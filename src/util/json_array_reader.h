#pragma once
// Reads a JSON array that arrives in parts (an answer read off the network) and hands out the text
// of each element as soon as it is whole, so that a list of any length is read in the memory of
// its largest element. It only finds where elements begin and end (strings and nesting tracked by
// hand, no recursion); each element's text is the caller's to parse. One thread.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tillora {

// Why a text is no array, or no array this reader takes.
class JsonArrayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class JsonArrayReader {
  public:
    // Receives each element's text, without the separating comma or the surrounding white space.
    using ElementSink = std::function<void(std::string_view element)>;

    // An element longer than `max_element_bytes` is refused.
    explicit JsonArrayReader(ElementSink sink, std::size_t max_element_bytes = 1024 * 1024)
        : m_sink(std::move(sink)), m_max_element_bytes(max_element_bytes) {}

    // The next bytes of the text. Throws JsonArrayError when the text cannot be the start of an
    // array (the first byte that is not white space must be '[') or an element is too long;
    // anything after the closing ']' but white space is refused too.
    void feed(std::string_view part);

    // Whether the array has been closed; a text that ended before is cut, never a shorter list.
    bool closed() const { return m_state == State::after; }

    // Whether the first byte that is not white space has arrived and was not '['.
    bool not_an_array() const { return m_state == State::not_array; }

  private:
    enum class State { before, first, element, after, not_array, refused };

    void end_element();
    [[noreturn]] void refuse(State state, std::string_view why);

    ElementSink m_sink;
    std::size_t m_max_element_bytes;
    State m_state = State::before;
    std::string m_element;
    int m_depth = 0;  // of brackets and braces open inside the current element
    bool m_in_string = false;
    bool m_escaped = false;
};

}  // namespace tillora
