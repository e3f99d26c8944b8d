#pragma once
// The longest text each stored input field may hold, in one table keyed by the field's JSON key,
// shared by the input readers of the commands and of the LAN routes. The limits are generous for
// a shop's data; they exist so that one oversized text cannot make every later answer that
// carries it huge. Length counts characters (code points), not bytes.

#include <string_view>

namespace tillora::db {

// Throws InputRefusal("{Label} is too long (at most {N} characters)") when `text` is longer than
// the limit of `key`; a key without a limit accepts any length.
void check_text_length(std::string_view key, std::string_view text);

}  // namespace tillora::db
