#pragma once
// Drop-down lists (<select>) of a view open in a popup of the shell's own. WebKitGTK's own popup
// reads each group heading as Pango markup, so a category named "Food & Beverages" showed as the
// row drawn before it, and one with "<b>" in its name came out bold. Here every heading and
// option shows the page's text as it is. Main thread.

#include <webkit2/webkit2.h>

#include "util/thread_role.h"

namespace tillora::shell {

// From now on `view`'s drop-down lists open in the shell's popup.
void use_plain_option_menus(WebKitWebView* view) TILLORA_REQUIRES(main_thread_role);

}  // namespace tillora::shell
