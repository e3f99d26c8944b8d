#pragma once
// The programs of the system that tests run (archive checkers, PDF validators, localedef): how to
// run one and read what it printed, and the failure that names the Debian package to install
// when one is missing, so a machine without it fails the test plainly rather than with a bare
// exit status.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

namespace tillora::testing {

// A program a test runs, and the Debian package that installs it.
struct SystemTool {
    const char* program;
    const char* package;
};

// "unzip is not installed (Debian package: unzip)" for the first of TOOLS not on the PATH.
std::optional<std::string> missing_tool(std::initializer_list<SystemTool> tools);

// Fails the current test (and returns from it) when one of the tools is not installed.
#define REQUIRE_TOOLS(...)                                                                 \
    if (const auto missing = ::tillora::testing::missing_tool({__VA_ARGS__})) {            \
        FAIL() << *missing;                                                                \
    }

struct ToolRun {
    int status = -1;     // the exit status
    std::string output;  // standard output and error together
};

// Runs COMMAND through the shell and collects its output.
ToolRun run_tool(const std::string& command);

// FILE as one shell word: single quotes keep every byte of a path as it is.
std::string shell_quoted(const std::filesystem::path& file);

}  // namespace tillora::testing
