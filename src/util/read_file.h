#pragma once
// Reading a whole file for an upload or an answer.

#include <filesystem>
#include <string>

namespace tillora {

// The file's bytes; a failure throws CommandError with the system's description of the cause
// alone ("Permission denied").
std::string read_file_bytes(const std::filesystem::path& path);

// The same, with the failure worded "Failed to read file: {}" as uploads report it.
std::string read_whole_file(const std::filesystem::path& path);

}  // namespace tillora
