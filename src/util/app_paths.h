#pragma once
// The per-user folders of this terminal, fixed at set-up and read by commands, services and the
// shell alike.

#include <filesystem>

namespace tillora {

struct AppPaths {
    std::filesystem::path app_data;        // holds connection-config.json and the folders below
    std::filesystem::path data;            // app_data/data
    std::filesystem::path database;        // app_data/data/business.db
    std::filesystem::path credentials;     // app_data/credentials
    std::filesystem::path backups;         // app_data/backups: the backup copies
    std::filesystem::path product_images;  // app_data/product_images: one file per product picture
    std::filesystem::path temp;            // app_data/temp: the print preview file

    static AppPaths under(const std::filesystem::path& app_data);
};

}  // namespace tillora
