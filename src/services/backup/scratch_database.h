#pragma once
// A database file of the program's own making beside the data it belongs to (a snapshot on its way
// into the backups folder, a restore or import candidate), with a name no listing mistakes for a
// backup copy. Removed with its side files when this ends, unless it was renamed into place.

#include <filesystem>

namespace tillora {

class ScratchDatabase {
  public:
    // Creates the folder when missing (private to the user, as the data folder is) and an empty
    // file with a fresh name in it. Throws CommandError with the system's text.
    explicit ScratchDatabase(const std::filesystem::path& folder);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Renames the file over `target` (whose stale side files are removed first) and gives up
    // ownership. Throws CommandError with the system's text; the file is then still owned.
    void rename_to(const std::filesystem::path& target);

  private:
    std::filesystem::path m_path;
    bool m_owned = true;
};

// Removes a database file's "-wal", "-shm" and "-journal" side files; missing ones are no error.
void remove_side_files(const std::filesystem::path& database);

}  // namespace tillora
