#include "util/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "util/command_error.h"

namespace tillora {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throw_errno(int code) { throw CommandError(std::generic_category().message(code)); }

}  // namespace

void make_private_folder(const fs::path& folder) {
    std::error_code error;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), error);
    if (error) throw CommandError(error.message());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw_errno(errno);
    if (!fs::is_directory(folder, error)) throw_errno(ENOTDIR);
    if (::chmod(folder.c_str(), 0700) != 0) throw_errno(errno);
}

void make_file_private(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) return;
        throw_errno(errno);
    }
    if (!S_ISREG(info.st_mode) || (info.st_mode & 0777) == 0600) return;
    if (::chmod(file.c_str(), 0600) != 0) throw_errno(errno);
}

void create_private_file(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        throw_errno(errno);
    }
    make_file_private(file);
}

}  // namespace tillora
