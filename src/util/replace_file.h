#pragma once
// Replacing a file whole: the bytes go to a fresh temporary file in the same folder, are flushed to
// disk, and the temporary file is renamed over the target. A crash or a full disk therefore leaves
// either the old file or the new one, never a half-written mix. The folder chain is created first.
// Failures throw CommandError with the system's description (the temporary file is removed).

#include <filesystem>
#include <string_view>

namespace tillora {

void replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tillora
