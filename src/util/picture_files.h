#pragma once
// Helpers shared by the commands that keep pictures as files in a folder of their own (product
// pictures, logos): file-name pieces, the time stamp of new names, and the confined removal of a
// former picture.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tillora {

// ASCII letters turned to lower case; every other byte unchanged.
std::string ascii_lower(std::string text);

// The text after the last dot of the file name; empty without a dot or when the only dot leads.
std::string file_extension(const std::filesystem::path& file);

// Milliseconds since the Unix epoch, UTC, now.
std::int64_t unix_millis();

// Removes `stored_path` (absolute, or relative to the application data folder that holds
// `folder`) only when it names a regular file directly inside `folder` and is not `kept` (the file
// just written); a failed removal is ignored.
void remove_picture_in_folder(const std::filesystem::path& folder,
                              const std::optional<std::string>& stored_path,
                              const std::optional<std::filesystem::path>& kept = std::nullopt);

}  // namespace tillora
