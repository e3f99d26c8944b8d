#pragma once
// Text made safe for HTML element content and double-quoted attributes: "&" first, then "<", ">"
// and the double quote. The single quote is left as it is.

#include <string>
#include <string_view>

namespace tillora {

std::string escape_html(std::string_view text);

}  // namespace tillora
