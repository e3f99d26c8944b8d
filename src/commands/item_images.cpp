// The picture commands of the items family. A page holds a picture as a data URL; the backend
// keeps it as one file in the product images folder and only its path in `image_path`, which the
// page stores afterwards through items_update.

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "commands/families.h"
#include "db/query.h"
#include "util/base64_decode.h"
#include "util/base64_encode.h"
#include "util/command_error.h"
#include "util/confined_path.h"
#include "util/data_url.h"
#include "util/picture_files.h"
#include "util/read_file.h"
#include "util/replace_file.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

std::string subtype_of_extension(const std::string& extension) {
    const std::string lower = ascii_lower(extension);
    return lower == "jpg" ? "jpeg" : lower;
}

std::optional<std::string> stored_image_path(CommandContext& context, std::int64_t item_id) {
    auto connection = context.pool().acquire();
    auto row =
        db::fetch_optional(*connection, "SELECT image_path FROM items WHERE id = ?1", {item_id},
                           [](const db::Row& row) { return row.opt_text("image_path"); });
    if (!row) throw CommandError("Item not found");
    return *row;
}

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name this command writes for the product: "product_{id}_{millis}.{extension}". A stored path
// may name another product's picture (copied by hand or by a peer); that file is not this product's
// to remove.
bool is_own_picture(const fs::path& file, std::int64_t item_id) {
    const std::string name = file.filename().string();
    const std::string prefix = fmt::format("product_{}_", item_id);
    if (name.rfind(prefix, 0) != 0) return false;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const size_t dot = rest.find('.');
    return dot != std::string_view::npos && dot + 1 < rest.size() &&
           all_digits(rest.substr(0, dot));
}

// Only a picture of this product lying in the product images folder is removed, and never the one
// just written.
void remove_old_picture(const fs::path& folder, std::int64_t item_id,
                        const std::optional<std::string>& old_path,
                        const std::optional<fs::path>& kept = std::nullopt) {
    if (!old_path) return;
    auto file = regular_file_in_folder(folder, *old_path);
    if (file && is_own_picture(*file, item_id)) remove_picture_in_folder(folder, old_path, kept);
}

json save_result(const json& image_path) {
    return json{{"imagePath", image_path}, {"success", true}};
}

// The new picture is written before the old file is removed, so a failed write keeps the old one.
Answer items_save_image(CommandContext& context, const Arguments& args) {
    const std::int64_t item_id = args.integer("itemId");
    const std::optional<std::string> data_url = args.opt_text("imageDataUrl");
    const std::optional<std::string> old_path = stored_image_path(context, item_id);
    const fs::path& folder = context.paths.product_images;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw CommandError(error.message());

    if (!data_url || data_url->empty()) {
        remove_old_picture(folder, item_id, old_path);
        return save_result(nullptr);
    }
    const std::optional<ImageDataUrl> parsed =
        parse_image_data_url(*data_url, SubtypeChars::mime_token);
    if (!parsed) throw CommandError(std::string(k_invalid_image_format));
    std::string extension = ascii_lower(std::string(parsed->subtype));
    if (extension == "jpeg") extension = "jpg";
    const std::string bytes = decode_base64(parsed->data);

    const fs::path target =
        folder / fmt::format("product_{}_{}.{}", item_id, unix_millis(), extension);
    replace_file(target, bytes);
    remove_old_picture(folder, item_id, old_path, regular_file_in_folder(folder, target));
    return save_result(target.string());
}

// Reads only a regular file in the product images folder; any other path counts as missing.
Answer items_get_image(CommandContext& context, const Arguments& args) {
    const std::optional<std::string> image_path = args.opt_text("imagePath");
    if (!image_path || image_path->empty()) return nullptr;
    const std::optional<fs::path> file =
        regular_file_in_folder(context.paths.product_images, *image_path);
    if (!file) return nullptr;
    return fmt::format("data:image/{};base64,{}", subtype_of_extension(file_extension(*image_path)),
                       encode_base64(read_file_bytes(*file)));
}

}  // namespace

const CommandFamily& item_images_family() {
    using route::M;
    static const CommandFamily family = {
        {"items_get_image",
         {arg::opt_text("imagePath"), arg::opt_integer("itemId")},
         items_get_image,
         route::special(route::get("/api/items/{itemId}/image"), SpecialAnswer::text_key_or_null,
                        "data_url")},
        {"items_save_image",
         {arg::integer("itemId"), arg::opt_text("imageDataUrl")},
         items_save_image,
         route::send_fields(M::post, "/api/items/{itemId}/image",
                            {{"image_data_url", "imageDataUrl"}})},
    };
    return family;
}

}  // namespace tillora
