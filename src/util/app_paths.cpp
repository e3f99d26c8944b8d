/*
 * Derives the per-user paths from one root by joining names; nothing is created or checked on
 * disk.
 */
#include "util/app_paths.h"

namespace tillora {

AppPaths AppPaths::under(const std::filesystem::path& app_data) {
    AppPaths paths;
    paths.app_data = app_data;
    paths.data = app_data / "data";
    paths.database = app_data / "data/business.db";
    paths.credentials = app_data / "credentials";
    paths.backups = app_data / "backups";
    paths.product_images = app_data / "product_images";
    paths.temp = app_data / "temp";
    paths.company_logo = app_data / "logo";
    paths.receipt_logos = app_data / "logos";
    paths.reports = app_data / "reports";
    return paths;
}

std::vector<std::filesystem::path> AppPaths::file_folders() const {
    // The data and credentials folders are not in this list, so a caller that must cover them
    // names them itself. A new folder for the shop's files has to be added here as well as in
    // under().
    return {backups, product_images, temp, company_logo, receipt_logos, reports};
}

}  // namespace tillora
