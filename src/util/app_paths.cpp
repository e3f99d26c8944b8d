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
    return paths;
}

}  // namespace tillora
