/*
 * Creates an empty, uniquely named file and ties its life to an object. The destructor deletes it
 * with its side files unless rename_to has moved it into place; the m_owned flag carries that
 * decision, so a failed rename leaves the clean-up armed.
 */
#include "services/backup/scratch_database.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "util/command_error.h"
#include "util/private_files.h"

namespace tillora {

namespace fs = std::filesystem;

void remove_side_files(const fs::path& database) {
    std::error_code ignored;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        fs::remove(database.string() + suffix, ignored);
}

ScratchDatabase::ScratchDatabase(const fs::path& folder) {
    make_private_folder(folder);
    std::string name = (folder / ".scratch-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw CommandError(std::generic_category().message(errno));
    ::close(fd);
    m_path = name;
}

ScratchDatabase::~ScratchDatabase() {
    if (!m_owned) return;
    std::error_code ignored;
    fs::remove(m_path, ignored);
    remove_side_files(m_path);
}

void ScratchDatabase::rename_to(const fs::path& target) {
    // SQLite could take a leftover log or journal beside the target for the new file's own.
    remove_side_files(target);
    std::error_code error;
    fs::rename(m_path, target, error);
    if (error) throw CommandError(error.message());
    m_owned = false;
}

}  // namespace tillora
