#include "util/untrusted_json.h"

#include <fmt/format.h>

#include <set>

namespace tillora {
namespace {

// Builds the value with the library's own DOM builder, counting depth and noting repeated keys
// on the way; returning false from an event stops the parse at once.
template <class Json>
class LimitedReader {
  public:
    using number_integer_t = typename Json::number_integer_t;
    using number_unsigned_t = typename Json::number_unsigned_t;
    using number_float_t = typename Json::number_float_t;
    using string_t = typename Json::string_t;
    using binary_t = typename Json::binary_t;

    LimitedReader(Json& result, std::vector<std::string>* repeated)
        : m_dom(result, false), m_repeated(repeated) {}

    bool null() { return element() && m_dom.null(); }
    bool boolean(bool value) { return element() && m_dom.boolean(value); }
    bool number_integer(number_integer_t value) { return element() && m_dom.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) {
        return element() && m_dom.number_unsigned(value);
    }
    bool number_float(number_float_t value, const string_t& text) {
        return element() && m_dom.number_float(value, text);
    }
    bool string(string_t& value) { return element() && m_dom.string(value); }
    bool binary(binary_t& value) { return element() && m_dom.binary(value); }

    bool start_object(std::size_t size) { return open(true) && m_dom.start_object(size); }
    bool start_array(std::size_t size) { return open(false) && m_dom.start_array(size); }
    bool end_object() {
        m_frames.pop_back();
        return m_dom.end_object();
    }
    bool end_array() {
        m_frames.pop_back();
        return m_dom.end_array();
    }

    bool key(string_t& name) {
        if (m_repeated) {
            Frame& frame = m_frames.back();
            frame.key = name;
            if (!frame.keys.insert(name).second) m_repeated->push_back(pointer());
        }
        return m_dom.key(name);
    }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) {
        m_message = error.what();
        return m_dom.parse_error(position, token, error);
    }

    bool too_deep() const { return m_too_deep; }
    const std::string& message() const { return m_message; }

  private:
    struct Frame {
        bool object;
        long index = -1;  // the current element of an array
        std::string key;  // the current key of an object
        std::set<std::string> keys;
    };

    // A value begins: inside an array it is the next element.
    bool element() {
        if (m_repeated && !m_frames.empty() && !m_frames.back().object) ++m_frames.back().index;
        return true;
    }

    bool open(bool object) {
        element();
        if (static_cast<int>(m_frames.size()) >= k_max_json_depth) {
            m_too_deep = true;
            return false;
        }
        m_frames.emplace_back();
        m_frames.back().object = object;
        return true;
    }

    static void append_escaped(std::string& out, std::string_view segment) {
        for (char c : segment) {
            if (c == '~') {
                out += "~0";
            } else if (c == '/') {
                out += "~1";
            } else {
                out += c;
            }
        }
    }

    std::string pointer() const {
        std::string out;
        for (const Frame& frame : m_frames) {
            out += '/';
            if (frame.object) {
                append_escaped(out, frame.key);
            } else {
                out += std::to_string(frame.index);
            }
        }
        return out;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_dom;
    std::vector<std::string>* m_repeated;
    std::vector<Frame> m_frames;
    bool m_too_deep = false;
    std::string m_message;
};

template <class Json>
Json parse_limited(std::string_view text, std::vector<std::string>* repeated_keys) {
    // The library's reader takes a NUL byte for the end of the text, so a value followed by a NUL
    // and anything else would be read as that value alone. No JSON text holds a raw NUL (inside a
    // string it must be written \u0000), so one anywhere refuses the whole text.
    if (text.find('\0') != std::string_view::npos) {
        throw UntrustedJsonError("JSON text holds a NUL byte");
    }
    Json result;
    LimitedReader<Json> reader(result, repeated_keys);
    const bool parsed =
        Json::sax_parse(text, &reader, nlohmann::detail::input_format_t::json, /*strict=*/true);
    if (reader.too_deep()) {
        throw JsonTooDeepError();
    }
    if (!parsed || result.is_discarded()) {
        throw UntrustedJsonError(reader.message().empty() ? "not a JSON value" : reader.message());
    }
    return result;
}

}  // namespace

JsonTooDeepError::JsonTooDeepError()
    : UntrustedJsonError(fmt::format("JSON nested deeper than {} levels", k_max_json_depth)) {}

std::vector<std::string> pointers_under(const std::vector<std::string>& pointers,
                                        std::string_view prefix) {
    std::vector<std::string> under;
    for (const std::string& pointer : pointers) {
        if (pointer.size() > prefix.size() && pointer.starts_with(prefix) &&
            pointer[prefix.size()] == '/') {
            under.push_back(pointer.substr(prefix.size()));
        }
    }
    return under;
}

json parse_untrusted_json(std::string_view text, std::vector<std::string>* repeated_keys) {
    return parse_limited<json>(text, repeated_keys);
}

ordered_json parse_untrusted_ordered_json(std::string_view text,
                                          std::vector<std::string>* repeated_keys) {
    return parse_limited<ordered_json>(text, repeated_keys);
}

}  // namespace tillora
