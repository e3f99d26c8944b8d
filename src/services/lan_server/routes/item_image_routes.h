#pragma once
// The item picture routes: a product's picture as a data URL, and its replacement or removal by a
// client terminal. A stored path is served or removed only when it names a regular file directly
// in the product images folder, links followed. A new picture is written (temporary file, then
// renamed) before the product's path changes, and the former file goes only after that; the path
// change runs in a write transaction, so of two saves at once the one recorded last keeps its file
// and the other's is removed.
//
// Where they differ from the picture commands: the command that saves a picture leaves
// `image_path` to the page's following items_update, where the route stores the new path (or
// NULL) itself. A picture is looked up by the product's id and answered as {"data_url"}, where
// the command reads the path the page gives and answers the bare data URL. An unknown product
// answers 404 "Item not found", and an unreadable data URL 400 with the command's text.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/items/{id}/image: {"data_url"}, or null without a picture file.
LanAnswer item_image_get_route(const LanRequest& request);
// POST /api/items/{id}/image with `image_data_url` (a data URL; anything else removes the
// picture): {"imagePath", "success"}. 404 "Item not found" for an unknown product, before any file
// is written; 400 for a data URL that cannot be read.
LanAnswer item_image_post_route(const LanRequest& request);

}  // namespace tillora
