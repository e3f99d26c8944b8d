// The picture commands of the items family. A page holds a picture as a data URL; the backend
// keeps it as one file in the product images folder and only its path, relative to the
// application data folder, in `image_path`, which the page stores afterwards through items_update.

#include "commands/families.h"
#include "db/query.h"
#include "db/reads/item_reads.h"
#include "services/catalogue/product_pictures.h"
#include "util/command_error.h"
#include "util/stored_path.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> stored_image_path(CommandContext& context, std::int64_t item_id) {
    auto connection = context.pool().acquire();
    auto row = db::fetch_optional(*connection, db::item_image_path_sql(), {item_id},
                                  [](const db::Row& row) { return row.opt_text("image_path"); });
    if (!row) throw CommandError("Item not found");
    return *row;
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
    if (!data_url || data_url->empty()) {
        remove_former_picture(folder, item_id, old_path);
        return save_result(nullptr);
    }
    const std::string stored = write_product_picture(folder, item_id, decode_picture(*data_url));
    remove_former_picture(folder, item_id, old_path, stored_file_in_folder(folder, stored));
    return save_result(stored);
}

// Reads only a regular file in the product images folder; any other path counts as missing.
Answer items_get_image(CommandContext& context, const Arguments& args) {
    const std::optional<std::string> image_path = args.opt_text("imagePath");
    if (!image_path) return nullptr;
    const auto data_url = picture_data_url(context.paths.product_images, *image_path);
    return data_url ? json(*data_url) : json(nullptr);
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
