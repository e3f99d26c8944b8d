#pragma once
// The one argument reader. The dispatcher checks every argument of a command, in the command's
// order, before the body runs; the body then reads the same keys through the same accessors.
// A refusal throws CommandError("invalid args `KEY` for command `NAME`: REASON").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json_describe.h"  // describe_json_value, json_to_int64
#include "util/json_writer.h"

namespace tillora {

enum class ArgKind { text, integer, real, boolean, opt_text, opt_integer, text_list, record, any };

// Checks a JSON value against an input record; throws CommandError with the reader's text.
using RecordCheck = void (*)(const json& value);

struct ArgSpec {
    std::string_view key;
    ArgKind kind;
    RecordCheck check = nullptr;  // for ArgKind::record
    bool unique_keys = false;     // a record member given twice in the sent text is refused
};

class Arguments {
  public:
    // `repeated_keys`: the JSON pointers of the keys the sent text gave twice (untrusted_json.h).
    Arguments(std::string_view command, const json& args,
              const std::vector<std::string>* repeated_keys = nullptr)
        : m_command(command), m_args(args), m_repeated_keys(repeated_keys) {}

    // Refuses the argument when it is missing or of the wrong kind.
    void check(const ArgSpec& spec) const;

    std::string text(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    double real(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::optional<std::string> opt_text(std::string_view key) const;
    std::optional<std::int64_t> opt_integer(std::string_view key) const;
    std::vector<std::string> text_list(std::string_view key) const;
    // Any JSON value, null included; a missing key reads as null (the check refuses it).
    const json& value(std::string_view key) const;

    // An input record, read with its reader; a reader error is refused with the wrapped text.
    template <class Read>
    auto record(std::string_view key, Read read) const
        -> decltype(read(std::declval<const json&>())) {
        const json& found = required(key);
        try {
            return read(found);
        } catch (const std::exception& error) {
            refuse(key, error.what());
        }
    }

    std::string_view command() const { return m_command; }

  private:
    const json* find(std::string_view key) const;
    const json& required(std::string_view key) const;
    [[noreturn]] void refuse(std::string_view key, std::string_view reason) const;
    void refuse_repeated_members(std::string_view key) const;
    [[noreturn]] void mismatch(std::string_view key, const json& found,
                               std::string_view expected) const;

    std::string_view m_command;
    const json& m_args;
    const std::vector<std::string>* m_repeated_keys;
};

}  // namespace tillora
