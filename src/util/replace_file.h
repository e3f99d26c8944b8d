#pragma once
// Replacing a file whole: the bytes go to a fresh temporary file in the same folder, are flushed to
// disk, and the temporary file is renamed over the target. A crash or a full disk therefore leaves
// either the old file or the new one, never a half-written mix. Every file replaced so is one of
// the shop's, in its data folder: the folder is made private first (util/private_files.h), with
// any missing parents, and the file is created 0600.
// Failures throw CommandError with the system's description (the temporary file is removed).

#include <filesystem>
#include <functional>
#include <string_view>

namespace tillora {

void replace_file(const std::filesystem::path& path, std::string_view bytes);

// The same for a file that a library writes by name: `write` receives the path of the fresh, empty
// temporary file and fills it (throwing to give up); the file is then flushed and renamed. A target
// that is a folder fails the rename and leaves nothing behind.
void replace_file_by(const std::filesystem::path& path,
                     const std::function<void(const std::filesystem::path& temp)>& write);

}  // namespace tillora
