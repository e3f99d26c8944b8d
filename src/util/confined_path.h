#pragma once
// Paths that arrive from outside (a page, a LAN peer, a stored column, an imported archive) are
// only read or removed when they name a regular file lying directly in the folder they belong to.
// Both sides are compared in canonical form, so "..", symbolic links and relative spellings cannot
// lead out of the folder.

#include <filesystem>
#include <optional>

namespace tillora {

// The canonical path of `candidate` when it is a regular file directly inside `folder`; nothing
// when it is missing, elsewhere, not a regular file, or either path cannot be resolved.
std::optional<std::filesystem::path> regular_file_in_folder(const std::filesystem::path& folder,
                                                            const std::filesystem::path& candidate);

// The same for a file anywhere below `folder`, in its sub-folders too (the reports by year and
// month).
std::optional<std::filesystem::path> regular_file_under_folder(
    const std::filesystem::path& folder, const std::filesystem::path& candidate);

}  // namespace tillora
