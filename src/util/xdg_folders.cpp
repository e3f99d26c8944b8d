/*
 * Finds the user's home, base and user-dirs folders from the environment, the password database
 * and user-dirs.dirs. The rest builds on the home folder: the base folders fall back to a path
 * under it, and it replaces $HOME in the user-dirs values. An empty environment variable counts as
 * unset.
 */
#include "util/xdg_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "util/trim.h"

namespace tillora {

namespace fs = std::filesystem;

std::optional<fs::path> home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return fs::path(found->pw_dir);
    }
    return std::nullopt;
}

std::optional<fs::path> xdg_base_folder(XdgBase base) {
    const char* variable = base == XdgBase::data    ? "XDG_DATA_HOME"
                           : base == XdgBase::cache ? "XDG_CACHE_HOME"
                                                    : "XDG_CONFIG_HOME";
    // The convention ignores relative values.
    if (const char* value = std::getenv(variable); value && *value == '/') return fs::path(value);
    auto home = home_folder();
    if (!home) return std::nullopt;
    return *home / (base == XdgBase::data    ? ".local/share"
                    : base == XdgBase::cache ? ".cache"
                                             : ".config");
}

std::optional<fs::path> parse_user_dirs(std::string_view text, std::string_view key,
                                        const fs::path& home) {
    const std::string name = "XDG_" + std::string(key) + "_DIR=";
    // A later matching line overwrites an earlier one, so the last usable entry wins.
    std::optional<fs::path> found;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::string_view entry = trim_unicode_space(line);
        if (!entry.starts_with(name)) continue;
        entry.remove_prefix(name.size());
        if (entry.size() < 2 || entry.front() != '"' || entry.back() != '"') continue;
        // The size is at least 2 here, so a lone quote has already been turned away and the length
        // cannot wrap.
        entry = entry.substr(1, entry.size() - 2);
        if (entry.starts_with("$HOME")) {
            std::string_view rest = entry.substr(5);
            // $HOMEWORK/x does not name the variable HOME, so such a value is skipped, while a
            // bare $HOME passes and gives home itself.
            if (!rest.empty() && rest.front() != '/') continue;
            while (rest.starts_with('/')) rest.remove_prefix(1);
            // rest has lost its leading slashes by now; an absolute right-hand side of / would
            // replace home instead of extending it.
            found = rest.empty() ? home : home / rest;
        } else if (entry.starts_with('/')) {
            found = fs::path(entry);
        }
    }
    return found;
}

std::optional<fs::path> xdg_user_folder(std::string_view key) {
    auto home = home_folder();
    auto config = xdg_base_folder(XdgBase::config);
    if (!home || !config) return std::nullopt;
    std::ifstream in(*config / "user-dirs.dirs");
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return parse_user_dirs(text.str(), key, *home);
}

}  // namespace tillora
