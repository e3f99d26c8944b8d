#pragma once
// The desktop program: the window and its page first, then set-up on the main thread (the page's
// first commands wait for it), then the event loop until the window closes.

namespace tillora::shell {

// Answers the process's exit status. A start-up failure writes its fatal text to the standard
// error stream and ends the process.
int run(int argc, char** argv);

}  // namespace tillora::shell
