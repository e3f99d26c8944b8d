#pragma once
// The per-user folders of this terminal, fixed at set-up and read by commands, services and the
// shell alike.

#include <filesystem>
#include <vector>

namespace tillora {

struct AppPaths {
    std::filesystem::path app_data;        // holds connection-config.json and the folders below
    std::filesystem::path data;            // app_data/data
    std::filesystem::path database;        // app_data/data/business.db
    std::filesystem::path credentials;     // app_data/credentials
    std::filesystem::path backups;         // app_data/backups: the backup copies
    std::filesystem::path product_images;  // app_data/product_images: one file per product picture
    std::filesystem::path temp;            // app_data/temp: the print preview file
    std::filesystem::path company_logo;    // app_data/logo: the company logo
    std::filesystem::path receipt_logos;   // app_data/logos: the receipt logo
    std::filesystem::path reports;         // app_data/reports: the day report files

    static AppPaths under(const std::filesystem::path& app_data);

    // The folders beside the database that hold the shop's files; private to the user as the
    // database is (util/private_files.h).
    std::vector<std::filesystem::path> file_folders() const;
};

}  // namespace tillora
