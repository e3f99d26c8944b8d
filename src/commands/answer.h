#pragma once
// What a command body answers: one JSON value, already written as text. A `json` value comes out
// with its keys sorted, an `ordered_json` one in field order; record writers that must keep their
// declaration order hand over their text directly.

#include <string>
#include <type_traits>
#include <utility>

#include "util/json_writer.h"

namespace tillora {

class Answer {
  public:
    template <class T, std::enable_if_t<!std::is_same_v<std::decay_t<T>, Answer> &&
                                            !std::is_same_v<std::decay_t<T>, ordered_json>,
                                        int> = 0>
    Answer(T&& value) : m_text(write_json(json(std::forward<T>(value)))) {}
    Answer(const ordered_json& value) : m_text(write_json(value)) {}

    // An answer whose JSON text is already written.
    static Answer from_text(std::string json_text) {
        Answer answer(nullptr);
        answer.m_text = std::move(json_text);
        return answer;
    }

    const std::string& text() const& { return m_text; }
    // The text moved out of an answer that is not used again, so a long list is never copied.
    std::string text() && { return std::move(m_text); }

  private:
    std::string m_text;
};

}  // namespace tillora
