#pragma once
// Folders and files that only their owner may open: the shop's data, its database and the Google
// credentials stay private on a computer that other people use too, whoever made them before.
// Failures throw CommandError with the system's description.

#include <filesystem>

namespace tillora {

// Creates the folder and any missing parents, each new one with mode 0700, and gives the folder
// mode 0700; parents that exist keep theirs.
void make_private_folder(const std::filesystem::path& folder);

// Gives `file` mode 0600 when it is a regular file; a missing file is no error, and anything else
// at the path (a folder) is left for its reader to refuse.
void make_file_private(const std::filesystem::path& file);

// Tightens a folder that an earlier release left open: when `folder` is a folder, it and every
// folder below it get mode 0700 and their regular files 0600. Links are neither followed nor
// changed, and a missing folder is no error.
void make_folder_tree_private(const std::filesystem::path& folder);

// The same, first creating `file` empty with mode 0600 when nothing stands at its path, so that it
// is never readable by others, not even for a moment.
void create_private_file(const std::filesystem::path& file);

}  // namespace tillora
