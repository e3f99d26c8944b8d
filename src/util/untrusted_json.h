#pragma once
// The one reader for JSON text from outside (a page, a LAN server, a file): it refuses nesting
// deeper than k_max_json_depth, so that no copy, dump or walk of the value can run out of stack,
// and it can report the keys an object was given twice (the parsed value keeps the last one).

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "util/json_writer.h"

namespace tillora {

inline constexpr int k_max_json_depth = 256;

// The reason a text was refused, as a short clear text.
class UntrustedJsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class JsonTooDeepError : public UntrustedJsonError {
  public:
    JsonTooDeepError();
};

// The pointers of `pointers` that lie under `prefix` ("/args"), with the prefix taken off.
std::vector<std::string> pointers_under(const std::vector<std::string>& pointers,
                                        std::string_view prefix);

// Throws UntrustedJsonError (JsonTooDeepError for the nesting) when the text is not exactly one
// JSON value or nests deeper than the limit. When `repeated_keys` is given it receives the JSON
// pointer of each key given twice in its object ("/payload/content").
json parse_untrusted_json(std::string_view text, std::vector<std::string>* repeated_keys = nullptr);
ordered_json parse_untrusted_ordered_json(std::string_view text,
                                          std::vector<std::string>* repeated_keys = nullptr);

}  // namespace tillora
