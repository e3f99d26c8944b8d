#pragma once
// The paths that the data keeps (a product's picture, the company and the receipt logo) each name a
// file directly in one folder under the application data folder. They are stored relative to the
// application data folder, "product_images/product_3_1700000000000.png", so that the data folder
// stays whole when it moves to another place or computer. Absolute paths written by earlier
// releases are still read. Every stored path is only followed inside its folder (confined_path.h).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tillora {

// The text to store for `file`, written directly in `folder` (a folder of the application data
// folder): the folder's name, "/" and the file's name.
std::string stored_path_text(const std::filesystem::path& folder,
                             const std::filesystem::path& file);

// The canonical file that a stored path names when it is a regular file directly in `folder`: an
// absolute path as it stands, a relative one taken from the folder's parent. Nothing otherwise.
std::optional<std::filesystem::path> stored_file_in_folder(const std::filesystem::path& folder,
                                                           std::string_view stored);

// The last name of a path as any system wrote it (the text after its last "/" or "\"), or nothing
// when that is empty, "." or "..", or holds a ":" (a drive) or a NUL, so that it stays in a folder.
std::optional<std::string> plain_file_name(std::string_view path);

}  // namespace tillora
