// The desktop program's entry.

#include "shell/desktop_shell.h"
#include "util/malloc_arenas.h"

int main(int argc, char** argv) {
    tillora::bound_malloc_arenas();
    return tillora::shell::run(argc, argv);
}
