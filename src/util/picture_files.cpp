/*
 * Provides the name, time and removal helpers for picture files; removal leaves the decision
 * whether a stored path belongs to the folder to stored_file_in_folder.
 */
#include "util/picture_files.h"

#include <chrono>
#include <system_error>

#include "util/stored_path.h"

namespace tillora {

namespace fs = std::filesystem;

std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string file_extension(const fs::path& file) {
    const std::string name = file.filename().string();
    const size_t dot = name.rfind('.');
    // "a.tar.gz" gives "gz", while ".png" and "name." both give an empty text.
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

std::int64_t unix_millis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void remove_picture_in_folder(const fs::path& folder, const std::optional<std::string>& stored_path,
                              const std::optional<fs::path>& kept) {
    if (!stored_path || stored_path->empty()) return;
    auto file = stored_file_in_folder(folder, *stored_path);
    // Paths compare by their spelling, not by the file they lead to, so `kept` must be written as
    // stored_file_in_folder returns it.
    if (!file || (kept && *file == *kept)) return;
    std::error_code ignored;
    fs::remove(*file, ignored);
}

}  // namespace tillora
