// Single sale entries: the command family over the sale entry service, which the LAN routes share.
// The answers give the stored entry back to the page.

#include "commands/families.h"
#include "services/sales/sale_entry_service.h"

namespace tillora {
namespace {

// Creates, updates and deletes single sales by passing the page's raw entry to the sale entry
// service and shaping what it returns. Create and update both answer through this function, so
// they share one set of fields, with an absent customer or notes sent as null.
json entry_answer(const SaleEntry& entry) {
    return json{{"customer_id", entry.customer_id ? json(*entry.customer_id) : json(nullptr)},
                {"date", entry.date},
                {"id", entry.id},
                {"item_id", entry.item_id},
                {"notes", entry.notes ? json(*entry.notes) : json(nullptr)},
                {"payment_method", entry.payment_method},
                {"quantity", entry.quantity},
                {"selling_price", entry.selling_price},
                {"total_amount", entry.total_amount}};
}

Answer sales_create(CommandContext& context, const Arguments& args) {
    // The pooled connection is a temporary that lives until this statement ends, so it is released
    // before the answer is built.
    const SaleEntry entry = create_sale_entry(*context.pool().acquire(), args.value("entry"));
    json answer = entry_answer(entry);
    // Only create adds the product's name; an update's answer lacks it.
    answer["item_name"] = entry.item_name;
    return answer;
}

Answer sales_delete(CommandContext& context, const Arguments& args) {
    delete_sale_entry(*context.pool().acquire(), args.integer("id"));
    return json{{"success", true}};
}

Answer sales_update(CommandContext& context, const Arguments& args) {
    return entry_answer(
        update_sale_entry(*context.pool().acquire(), args.integer("id"), args.value("entry")));
}

}  // namespace

const CommandFamily& sales_family() {
    using route::M;
    // The entry is declared as any, which leaves checking its fields to the service.
    static const CommandFamily family = {
        {"sales_create",
         {arg::any("entry")},
         sales_create,
         route::send_arg(M::post, "/api/sales", "entry")},
        {"sales_delete", {arg::integer("id")}, sales_delete, route::refuse()},
        {"sales_update", {arg::integer("id"), arg::any("entry")}, sales_update, route::refuse()},
    };
    return family;
}

}  // namespace tillora
