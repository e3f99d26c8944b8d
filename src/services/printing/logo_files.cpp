/*
 * Maps each logo to its folder, resolves a stored path against that folder, and encodes picture
 * bytes as a data URL whose type is taken from the file name alone, not from the bytes.
 */
#include "services/printing/logo_files.h"

#include <fmt/format.h>

#include <algorithm>

#include "util/base64_encode.h"
#include "util/picture_files.h"
#include "util/stored_path.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// Upper-case letters fail here, so the extension has to be lower-cased first.
bool is_subtype_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

std::string image_mime_subtype(const fs::path& file) {
    const std::string extension = ascii_lower(file_extension(file));
    // all_of() is true for an empty range, hence the separate test. Characters such as ';' or ','
    // would end the media type early inside the URL.
    if (extension.empty() || !std::all_of(extension.begin(), extension.end(), is_subtype_char))
        return "png";
    if (extension == "jpg" || extension == "jpeg") return "jpeg";
    if (extension == "svg") return "svg+xml";
    return extension;
}

}  // namespace

fs::path logo_folder(const AppPaths& paths, Logo logo) {
    return logo == Logo::company ? paths.company_logo : paths.receipt_logos;
}

std::optional<fs::path> stored_logo_file(const AppPaths& paths, Logo logo,
                                         const std::optional<std::string>& stored) {
    if (!stored) return std::nullopt;
    return stored_file_in_folder(logo_folder(paths, logo), *stored);
}

std::string logo_data_url(const fs::path& file, std::string_view bytes) {
    return fmt::format("data:image/{};base64,{}", image_mime_subtype(file), encode_base64(bytes));
}

}  // namespace tillora
