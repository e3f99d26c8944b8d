// The desktop program's entry.

#include "shell/desktop_shell.h"

int main(int argc, char** argv) { return tillora::shell::run(argc, argv); }
