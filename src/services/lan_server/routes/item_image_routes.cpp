/*
 * Serves a product's picture and replaces or removes it, keeping the stored path and the file in
 * step. A save checks the product, decodes and writes the new file, records its path in a
 * transaction and only then removes the former file. The lookup stored_path serves the read, the
 * first check and the second look inside the transaction.
 */
#include "services/lan_server/routes/item_image_routes.h"

#include "db/query.h"
#include "db/reads/item_reads.h"
#include "db/records/json_keys.h"
#include "db/writes/item_writes.h"
#include "services/catalogue/product_pictures.h"
#include "services/lan_server/route_input.h"
#include "util/stored_path.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// The product's stored path (none when NULL or not a text), or nothing without the product.
std::optional<std::optional<std::string>> stored_path(db::Connection& connection,
                                                      std::int64_t item_id) {
    return db::fetch_optional(connection, db::item_image_path_sql(), {item_id},
                              [](const db::Row& row) -> std::optional<std::string> {
                                  // This nullopt is the inner one, a product without a path;
                                  // fetch_optional itself gives the outer one when no row matches.
                                  if (row.storage_class(0) != SQLITE_TEXT) return std::nullopt;
                                  return std::string(row.text_value(0));
                              });
}

LanAnswer saved(const std::optional<std::string>& path) {
    return json_answer(json{{"imagePath", path ? json(*path) : json(nullptr)}, {"success", true}});
}

}  // namespace

LanAnswer item_image_get_route(const LanRequest& request) {
    const std::int64_t item_id = path_id(request);
    const auto stored = stored_path(*request.state.pool->acquire(), item_id);
    // The product is tested before its path, since `*stored` may only be read when a row was
    // found. Both cases answer null.
    if (!stored || !*stored) return json_answer(nullptr);
    const auto data_url = picture_data_url(request.state.images_dir, **stored);
    return json_answer(data_url ? json{{"data_url", *data_url}} : json(nullptr));
}

LanAnswer item_image_post_route(const LanRequest& request) {
    const std::int64_t item_id = path_id(request);
    const fs::path& folder = request.state.images_dir;
    // The connection is a temporary of this condition, so none is held while the picture is
    // decoded and written.
    if (!stored_path(*request.state.pool->acquire(), item_id))
        return error_response(404, "Item not found");

    const std::optional<std::string> data_url = db::get_text(request.body, "image_data_url");
    std::optional<std::string> new_path;
    // With a missing or empty text `new_path` stays empty, and the steps below then store no path
    // and remove the former file.
    if (data_url && !data_url->empty()) {
        std::optional<DecodedPicture> picture;
        try {
            picture = decode_picture(*data_url);
        } catch (const CommandError& error) {
            return error_response(400, error.what());
        }
        new_path = write_product_picture(folder, item_id, *picture);
    }

    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    // The path is read again inside the transaction because another save or a deletion may have
    // come since the first check; the file to remove is the one recorded now.
    const auto old_path = stored_path(*connection, item_id);
    if (!old_path) {
        // The product went while its picture was written.
        remove_former_picture(folder, item_id, new_path);
        return error_response(404, "Item not found");
    }
    db::set_item_image_path(*connection, item_id, new_path);
    // The commit comes before the removal: if it failed after the file was gone, the row would
    // still name a missing picture.
    transaction.commit();
    // Names the file just written, so that the removal can spare it should the former path lead to
    // the same file. It is empty when the picture was removed.
    const std::optional<fs::path> kept =
        new_path ? stored_file_in_folder(folder, *new_path) : std::nullopt;
    remove_former_picture(folder, item_id, *old_path, kept);
    return saved(new_path);
}

}  // namespace tillora
