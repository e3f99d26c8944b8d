// The categories family: a flat list of unique names. Products bear their category by name, so a
// rename carries the new name to every product with the old one (in the same transaction), and a
// category still borne by a product cannot be deleted.

#include <fmt/format.h>

#include "commands/families.h"
#include "db/query.h"
#include "db/records/text_limits.h"
#include "db/writes/category_writes.h"
#include "db/writes/item_writes.h"
#include "util/command_error.h"
#include "util/trim.h"

namespace tillora {
namespace {

// Trimmed and not empty; the name as stored.
std::string category_name(const Arguments& args) {
    std::string name(trim_unicode_space(args.text("name")));
    if (name.empty()) throw CommandError("Category name is required");
    db::check_text_length("category", name);
    return name;
}

[[noreturn]] void fail_duplicate(const std::string& name) {
    throw CommandError(fmt::format("A category with the name \"{}\" already exists", name));
}

// Runs a write that the table's unique constraint may refuse; the refusal reads as a duplicate.
template <class Write>
void write_unique_name(const std::string& name, Write write) {
    try {
        write();
    } catch (const db::DbError& error) {
        if (error.code() == SQLITE_CONSTRAINT_UNIQUE) fail_duplicate(name);
        throw;
    }
}

bool row_exists(db::Connection& connection, std::string_view sql, db::Params params) {
    return db::fetch_optional(connection, sql, params, [](const db::Row&) { return true; })
        .has_value();
}

Answer categories_add(CommandContext& context, const Arguments& args) {
    const std::string name = category_name(args);
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    if (row_exists(*connection, "SELECT id FROM categories WHERE LOWER(name) = LOWER(?1)",
                   {name})) {
        fail_duplicate(name);
    }
    write_unique_name(name, [&] { db::insert_category(*connection, name); });
    transaction.commit();
    return json{{"success", true}};
}

Answer categories_update(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    const std::string name = category_name(args);
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    auto old_name = db::fetch_optional(*connection, "SELECT name FROM categories WHERE id = ?1",
                                       {id}, [](const db::Row& row) { return row.text("name"); });
    if (!old_name) throw CommandError("Category not found");
    if (row_exists(*connection,
                   "SELECT id FROM categories WHERE LOWER(name) = LOWER(?1) AND id != ?2",
                   {name, id})) {
        fail_duplicate(name);
    }
    write_unique_name(name, [&] { db::rename_category(*connection, id, name); });
    db::rename_item_category(*connection, *old_name, name);
    transaction.commit();
    return json{{"success", true}};
}

Answer categories_delete(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const std::int64_t count =
        db::fetch_one(*connection,
                      "SELECT COUNT(*) as count FROM items WHERE category = (SELECT name FROM "
                      "categories WHERE id = ?1)",
                      {id}, [](const db::Row& row) { return row.integer("count"); });
    if (count > 0) {
        throw CommandError(fmt::format(
            "Cannot delete category with {} item(s). Move items to another category first.",
            count));
    }
    db::delete_category(*connection, id);
    transaction.commit();
    return json{{"success", true}};
}

}  // namespace

const CommandFamily& categories_family() {
    using route::M;
    static const CommandFamily family = {
        {"categories_add",
         {arg::text("name")},
         categories_add,
         route::send_fields(M::post, "/api/categories", {{"name", "name"}})},
        {"categories_delete",
         {arg::integer("id")},
         categories_delete,
         route::del("/api/categories/{id}")},
        {"categories_update",
         {arg::integer("id"), arg::text("name")},
         categories_update,
         route::send_fields(M::put, "/api/categories/{id}", {{"name", "name"}})},
    };
    return family;
}

}  // namespace tillora
