#pragma once
// The category routes: this terminal's product categories as client terminals list, add, rename
// and delete them. A rename carries the products of the old name over in the same transaction; a
// deletion leaves the products' category text as it was.
//
// Where they differ from the categories commands: an addition has the command's checks (answered
// 400 with their words) but answers the new row's `id` and `name`, and takes a body that is the
// name itself too. A rename takes the name as sent, without the command's trimming, its refusal
// of an empty or taken name (only the table's unique name refuses, with 500) and its refusal of
// an unknown id, which changes nothing and answers success. A deletion skips the command's check
// that no product bears the category.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/categories: the rows by name, in byte order.
LanAnswer categories_get_route(const LanRequest& request);
// POST /api/categories: the body's `name`, or the body itself when it is a text; {"id", "name"}.
LanAnswer categories_post_route(const LanRequest& request);
// PUT /api/categories/{id} with `name`; DELETE /api/categories/{id}.
LanAnswer category_put_route(const LanRequest& request);
LanAnswer category_delete_route(const LanRequest& request);

}  // namespace tillora
