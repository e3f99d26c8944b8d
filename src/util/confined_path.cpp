/*
 * Resolves both the folder and the candidate on disk, then compares the results, so a link inside
 * the folder is judged by where it points. The returned path is the resolved one, and callers
 * should use it in place of the candidate.
 */
#include "util/confined_path.h"

#include <algorithm>
#include <system_error>

namespace tillora {

namespace fs = std::filesystem;

std::optional<fs::path> regular_file_in_folder(const fs::path& folder, const fs::path& candidate) {
    std::error_code error;
    // canonical() fails for a path that does not exist, so a missing file ends here.
    const fs::path file = fs::canonical(candidate, error);
    if (error) return std::nullopt;
    const fs::path home = fs::canonical(folder, error);
    if (error || file.parent_path() != home) return std::nullopt;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    return file;
}

std::optional<fs::path> regular_file_under_folder(const fs::path& folder,
                                                  const fs::path& candidate) {
    std::error_code error;
    const fs::path file = fs::canonical(candidate, error);
    if (error) return std::nullopt;
    const fs::path home = fs::canonical(folder, error);
    if (error) return std::nullopt;
    // Canonical paths have no "." or "..", so lying below is a matter of leading components.
    auto [home_end, file_at] = std::mismatch(home.begin(), home.end(), file.begin(), file.end());
    // Whole components are compared, so /a/reports does not match /a/reports2/x. The second test
    // refuses the folder itself, which has nothing left after the match.
    if (home_end != home.end() || file_at == file.end()) return std::nullopt;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    return file;
}

}  // namespace tillora
