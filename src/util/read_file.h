#pragma once
// Reading a whole file for an upload or an answer. A failure throws CommandError
// "Failed to read file: {}" with the system's description of the cause.

#include <filesystem>
#include <string>

namespace tillora {

std::string read_whole_file(const std::filesystem::path& path);

}  // namespace tillora
