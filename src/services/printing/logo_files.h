#pragma once
// Where the business's two pictures lie and how a stored one becomes a data URL. A stored path is
// only followed when it names a regular file directly inside its folder ("logo" for the company
// logo, "logos" for the receipt logo, under the application data folder); anything else counts
// as no picture, so a tampered settings row cannot read a file elsewhere.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/app_paths.h"

namespace tillora {

enum class Logo { company, receipt };

std::filesystem::path logo_folder(const AppPaths& paths, Logo logo);

// The canonical file of a stored path (absolute, or relative to the application data folder),
// or nothing when it is empty, missing or outside the logo's folder.
std::optional<std::filesystem::path> stored_logo_file(const AppPaths& paths, Logo logo,
                                                      const std::optional<std::string>& stored);

// "data:image/{subtype};base64,{bytes}". The subtype comes from the lower-cased extension: "jpg"
// gives "jpeg", "svg" gives "svg+xml", none or one with other characters than letters, digits and
// ".+-" gives "png".
std::string logo_data_url(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tillora
