#pragma once
// The user's folders as the XDG base-directory and user-dirs conventions name them. Each answers
// nothing when the folder cannot be determined (no HOME, no entry in user-dirs.dirs); none of them
// creates or checks a folder.

#include <filesystem>
#include <optional>
#include <string_view>

namespace tillora {

// $HOME, or the password database's home folder when HOME is unset.
std::optional<std::filesystem::path> home_folder();

enum class XdgBase { data, cache, config };

// $XDG_DATA_HOME, $XDG_CACHE_HOME or $XDG_CONFIG_HOME when set to an absolute path, else
// ~/.local/share, ~/.cache or ~/.config.
std::optional<std::filesystem::path> xdg_base_folder(XdgBase base);

// A folder of $XDG_CONFIG_HOME/user-dirs.dirs by its key ("DESKTOP", "DOCUMENTS", "DOWNLOAD"):
// the line XDG_<KEY>_DIR="$HOME/..." or ="/...".
std::optional<std::filesystem::path> xdg_user_folder(std::string_view key);

// The value of one XDG_<KEY>_DIR line of a user-dirs.dirs text, with $HOME replaced.
std::optional<std::filesystem::path> parse_user_dirs(std::string_view text, std::string_view key,
                                                     const std::filesystem::path& home);

}  // namespace tillora
