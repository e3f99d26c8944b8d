/*
 * Reads a file into a string in one pass; the second function calls the first and only rewords its
 * error.
 */
#include "util/read_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "util/command_error.h"

namespace tillora {

std::string read_file_bytes(const std::filesystem::path& path) {
    auto fail = [](int error) { throw CommandError(std::generic_category().message(error)); };
    std::error_code status_error;
    // Opening a folder for reading can succeed on Linux, so it is refused before the stream is
    // tried.
    if (std::filesystem::is_directory(path, status_error)) fail(EISDIR);
    // Clearing errno keeps an earlier call's error out of the message; if it is still 0 after a
    // failed open, ENOENT stands in.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(errno ? errno : ENOENT);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) fail(errno ? errno : EIO);
    return bytes;
}

std::string read_whole_file(const std::filesystem::path& path) {
    try {
        return read_file_bytes(path);
    } catch (const CommandError& error) {
        throw CommandError(fmt::format("Failed to read file: {}", error.what()));
    }
}

}  // namespace tillora
