#pragma once
// The return creation route and its preview: a client terminal's return, checked and stored by the
// same return service as the terminal's own, so that it can take back no more than the order still
// holds. The service's refusals answer 400 with their own words.
//
// Where it differs from returns_create: the body is read key by key, a key of another type taking
// its default (a "full" return, an empty reason, 0), where the command refuses a return record of
// the wrong shape; a body without `order_id` or without lines is refused "order_id required" or
// "items required". The answer holds the order's id where the command's holds the tax lines.

#include "services/lan_server/lan_route.h"

namespace tillora {

// POST /api/returns with `order_id`, `return_type` ("full" when absent), `reason`, `notes` and
// `items` (each `item_id`, `item_name`, `quantity`, `unit_price`): {"id", "order_id",
// "total_amount"}. Refused 400 "order_id required" without an integer order id and "items
// required" without lines.
LanAnswer returns_post_route(const LanRequest& request);

// POST /api/returns/preview with the body of POST /api/returns: the refund it would make now, as
// returns_preview answers it ({goods, items, taxes, total_amount}), with nothing written; refused
// as POST /api/returns would be.
LanAnswer returns_preview_route(const LanRequest& request);

}  // namespace tillora
