#include "services/catalogue/product_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "util/base64_decode.h"
#include "util/base64_encode.h"
#include "util/command_error.h"
#include "util/data_url.h"
#include "util/mutex.h"
#include "util/picture_files.h"
#include "util/private_files.h"
#include "util/read_file.h"
#include "util/replace_file.h"
#include "util/stored_path.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

std::string subtype_of_extension(const std::string& extension) {
    const std::string lower = ascii_lower(extension);
    return lower == "jpg" ? "jpeg" : lower;
}

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name written for the product: "product_{id}_{millis}.{extension}". A stored path may name
// another product's picture (copied by hand or by a peer); that file is not this product's to
// remove.
bool is_own_picture(const fs::path& file, std::int64_t item_id) {
    const std::string name = file.filename().string();
    const std::string prefix = fmt::format("product_{}_", item_id);
    if (name.rfind(prefix, 0) != 0) return false;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const size_t dot = rest.find('.');
    return dot != std::string_view::npos && dot + 1 < rest.size() &&
           all_digits(rest.substr(0, dot));
}

// Taken while a new name is chosen and its file written, so that a second picture saved in the
// same millisecond gets the next free name instead of overwriting the first.
Mutex g_naming_mutex;

}  // namespace

DecodedPicture decode_picture(std::string_view data_url) {
    const std::optional<ImageDataUrl> parsed =
        parse_image_data_url(data_url, SubtypeChars::mime_token);
    if (!parsed) throw CommandError(std::string(k_invalid_image_format));
    DecodedPicture picture{ascii_lower(std::string(parsed->subtype)), decode_base64(parsed->data)};
    if (picture.extension == "jpeg") picture.extension = "jpg";
    return picture;
}

std::string write_product_picture(const fs::path& folder, std::int64_t item_id,
                                  const DecodedPicture& picture) {
    make_private_folder(folder);
    MutexLock lock(g_naming_mutex);
    std::int64_t millis = unix_millis();
    std::error_code error;
    fs::path target;
    do {
        target = folder / fmt::format("product_{}_{}.{}", item_id, millis++, picture.extension);
    } while (fs::exists(fs::symlink_status(target, error)));
    replace_file(target, picture.bytes);
    return stored_path_text(folder, target);
}

void remove_former_picture(const fs::path& folder, std::int64_t item_id,
                           const std::optional<std::string>& old_path,
                           const std::optional<fs::path>& kept) {
    if (!old_path) return;
    auto file = stored_file_in_folder(folder, *old_path);
    if (file && is_own_picture(*file, item_id)) remove_picture_in_folder(folder, old_path, kept);
}

std::optional<std::string> picture_data_url(const fs::path& folder, std::string_view stored_path) {
    const std::optional<fs::path> file = stored_file_in_folder(folder, stored_path);
    if (!file) return std::nullopt;
    return fmt::format("data:image/{};base64,{}",
                       subtype_of_extension(file_extension(fs::path(stored_path))),
                       encode_base64(read_file_bytes(*file)));
}

}  // namespace tillora
