/*
 * Gives folders mode 0700 and files mode 0600, and turns each system call that fails into a thrown
 * CommandError. Folders are made from the topmost missing parent downwards. The tree walk and the
 * creation of a file both hand regular files to make_file_private, which alone decides whether a
 * file's mode changes.
 */
#include "util/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "util/command_error.h"

namespace tillora {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throw_errno(int code) { throw CommandError(std::generic_category().message(code)); }

}  // namespace

void make_private_folder(const fs::path& folder) {
    std::error_code error;
    std::vector<fs::path> missing;  // the folder first, then its missing parents upwards
    // The walk up ends at the first path that exists, at the empty parent of a relative path, or
    // at the root, which is its own parent.
    for (fs::path at = folder; !at.empty() && !fs::exists(fs::symlink_status(at, error));
         at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path()) break;
    }
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        // EEXIST is accepted because another process may have made the folder since the walk
        // above; the check below still refuses a non-folder.
        if (::mkdir(at->c_str(), 0700) != 0 && errno != EEXIST) throw_errno(errno);
    }
    if (!fs::is_directory(folder, error)) throw_errno(ENOTDIR);
    if (::chmod(folder.c_str(), 0700) != 0) throw_errno(errno);
}

void make_file_private(const fs::path& file) {
    struct stat info {};
    // lstat looks at a link itself, so a link fails the S_ISREG test and its target keeps its
    // mode.
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) return;
        throw_errno(errno);
    }
    if (!S_ISREG(info.st_mode) || (info.st_mode & 0777) == 0600) return;
    if (::chmod(file.c_str(), 0600) != 0) throw_errno(errno);
}

void make_folder_tree_private(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) return;
    if (::chmod(folder.c_str(), 0700) != 0) throw_errno(errno);
    fs::recursive_directory_iterator entry(folder, error);
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        // This must come before is_directory, which follows links and would let the chmod reach a
        // folder outside the tree.
        if (entry->is_symlink(error)) continue;
        if (entry->is_directory(error)) {
            // The iterator opens this folder only at the next increment, so its owner can list it
            // by then.
            if (::chmod(entry->path().c_str(), 0700) != 0) throw_errno(errno);
        } else {
            make_file_private(entry->path());
        }
    }
    if (error) throw CommandError(error.message());
}

void create_private_file(const fs::path& file) {
    // O_EXCL makes an existing file fail with EEXIST, untouched; its mode is then tightened below.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        throw_errno(errno);
    }
    make_file_private(file);
}

}  // namespace tillora
