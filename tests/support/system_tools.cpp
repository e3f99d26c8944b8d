/*
 * Runs shell commands through popen and gathers their output and exit status; missing_tool looks
 * programs up the same way.
 */
#include "support/system_tools.h"

#include <sys/wait.h>

#include <cstdio>

namespace tillora::testing {

std::optional<std::string> missing_tool(std::initializer_list<SystemTool> tools) {
    for (const SystemTool& tool : tools) {
        if (run_tool(std::string("command -v ") + tool.program).status != 0) {
            return std::string(tool.program) + " is not installed (Debian package: " +
                   tool.package + ")";
        }
    }
    return std::nullopt;
}

ToolRun run_tool(const std::string& command) {
    ToolRun result;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, read);
    // An exit code is passed on as it is, while a shell ended by a signal gives -1, the same as a
    // pipe that never opened.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shell_quoted(const std::filesystem::path& file) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : file.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace tillora::testing
