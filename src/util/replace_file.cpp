/*
 * Both functions run the same sequence: make the parent folder private, create a TempFile beside
 * the target, fill it, flush and close it, then rename it. They differ only in who writes the
 * bytes. An exception at any step unwinds through TempFile, whose destructor removes the temporary
 * file.
 */
#include "util/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "util/command_error.h"
#include "util/private_files.h"

namespace tillora {
namespace {

[[noreturn]] void fail(int error) { throw CommandError(std::generic_category().message(error)); }

// Owns the temporary file: closes it and, unless released, removes it.
class TempFile {
  public:
    explicit TempFile(std::string name_template) : m_name(std::move(name_template)) {
        // mkstemp replaces the X's inside m_name itself, so the later unlink and rename use the
        // real name. When it fails, the constructor throws and the destructor never runs.
        m_fd = ::mkstemp(m_name.data());
        if (m_fd < 0) fail(errno);
    }
    ~TempFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_released) ::unlink(m_name.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& name() const { return m_name; }

    void write_all(std::string_view bytes) {
        while (!bytes.empty()) {
            // A write may take only part of the bytes: if 4 of 10 are taken, the loop goes on with
            // the other 6.
            const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                fail(errno);
            }
            bytes.remove_prefix(static_cast<size_t>(written));
        }
        sync_and_close();
    }

    // For a file that was written by name meanwhile, the open descriptor still reaches its bytes.
    void sync_and_close() {
        // The flush must precede the rename, or a crash could leave the target's name on data that
        // never reached the disk.
        if (::fsync(m_fd) != 0) fail(errno);
        const int fd = m_fd;
        // Cleared before close, so that the destructor does not close the same number again when
        // close fails.
        m_fd = -1;
        if (::close(fd) != 0) fail(errno);
    }

    void rename_to(const std::filesystem::path& target) {
        if (::rename(m_name.c_str(), target.c_str()) != 0) fail(errno);
        m_released = true;
    }

  private:
    std::string m_name;
    int m_fd = -1;
    bool m_released = false;
};

void make_parent_private(const std::filesystem::path& path) {
    // A bare file name has no parent path, and make_private_folder would refuse an empty one.
    if (path.has_parent_path()) make_private_folder(path.parent_path());
}

}  // namespace

void replace_file(const std::filesystem::path& path, std::string_view bytes) {
    make_parent_private(path);
    TempFile temp(path.string() + ".XXXXXX");
    temp.write_all(bytes);
    temp.rename_to(path);
}

void replace_file_by(const std::filesystem::path& path,
                     const std::function<void(const std::filesystem::path& temp)>& write) {
    make_parent_private(path);
    TempFile temp(path.string() + ".XXXXXX");
    write(temp.name());
    temp.sync_and_close();
    temp.rename_to(path);
}

}  // namespace tillora
