#pragma once
// The program's icon on every window it opens: the drawn icon at each size compiled into the
// program, so that the window shows it whether or not the icon theme has it installed. Main
// thread, before the first window is shown.

#include "util/thread_role.h"

namespace tillora::shell {

// Throws std::runtime_error when a compiled-in picture cannot be read.
void set_program_icon() TILLORA_REQUIRES(main_thread_role);

}  // namespace tillora::shell
