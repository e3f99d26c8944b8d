/*
 * Turns file paths into stored texts and back, and cuts foreign paths down to a bare name.
 */
#include "util/stored_path.h"

#include "util/confined_path.h"

namespace tillora {

namespace fs = std::filesystem;

std::string stored_path_text(const fs::path& folder, const fs::path& file) {
    return folder.filename().string() + "/" + file.filename().string();
}

std::optional<fs::path> stored_file_in_folder(const fs::path& folder, std::string_view stored) {
    if (stored.empty()) return std::nullopt;
    const fs::path path(stored);
    // The stored text already begins with the folder's own name, so it is joined to the parent;
    // joining it to the folder would repeat that name.
    return regular_file_in_folder(folder, path.is_absolute() ? path : folder.parent_path() / path);
}

std::optional<std::string> plain_file_name(std::string_view path) {
    // Both separators count on every system: "C:\pics\logo.png" gives "logo.png".
    const size_t cut = path.find_last_of("/\\");
    const std::string_view name = cut == path.npos ? path : path.substr(cut + 1);
    // The system reads a name only up to a NUL, so "..\0" would climb out like "..".
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view(":\0", 2)) != name.npos)
        return std::nullopt;
    return std::string(name);
}

}  // namespace tillora
