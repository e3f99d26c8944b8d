/*
 * Adds and renames categories. Both operations clean the name before opening a transaction, look
 * for another category with the same name in any letter case, then write and commit. A duplicate
 * is caught twice, by that query and by the table's unique constraint, and both give the same
 * message. Throwing before the commit leaves nothing written.
 */
#include "services/catalogue/category_service.h"

#include <fmt/format.h>

#include "db/query.h"
#include "db/reads/category_reads.h"
#include "db/records/text_limits.h"
#include "db/writes/category_writes.h"
#include "db/writes/item_writes.h"
#include "util/command_error.h"
#include "util/trim.h"

namespace tillora {
namespace {

// Trims first, so a name of spaces alone counts as empty and the length check sees the text that
// will be stored.
std::string checked_name(std::string_view sent) {
    std::string name(trim_unicode_space(sent));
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
        // Only a unique-constraint failure becomes the duplicate message; other database errors
        // pass on unchanged.
        if (error.code() == SQLITE_CONSTRAINT_UNIQUE) fail_duplicate(name);
        throw;
    }
}

bool row_exists(db::Connection& connection, std::string_view sql, db::Params params) {
    return db::fetch_optional(connection, sql, params, [](const db::Row&) { return true; })
        .has_value();
}

}  // namespace

AddedCategory add_category(db::Connection& connection, std::string_view sent) {
    AddedCategory added{0, checked_name(sent)};
    db::Transaction transaction(connection);
    if (row_exists(connection, "SELECT id FROM categories WHERE LOWER(name) = LOWER(?1)",
                   {added.name})) {
        fail_duplicate(added.name);
    }
    write_unique_name(added.name, [&] { db::insert_category(connection, added.name); });
    // Read straight after the insert, before another insert on this connection could change it.
    added.id = db::last_insert_id(connection);
    transaction.commit();
    return added;
}

void update_category(db::Connection& connection, std::int64_t id, std::string_view sent) {
    const std::string name = checked_name(sent);
    db::Transaction transaction(connection);
    // Read before the rename, because the products are found by the old name afterwards.
    auto old_name = db::fetch_optional(connection, db::category_name_sql(), {id},
                                       [](const db::Row& row) { return row.text("name"); });
    if (!old_name) throw CommandError("Category not found");
    // Leaving out the row itself lets a category change only its letter case, such as "drinks" to
    // "Drinks".
    if (row_exists(connection,
                   "SELECT id FROM categories WHERE LOWER(name) = LOWER(?1) AND id != ?2",
                   {name, id})) {
        fail_duplicate(name);
    }
    write_unique_name(name, [&] { db::rename_category(connection, id, name); });
    // In the same transaction as the rename, so products are not left with a name that no category
    // has.
    db::rename_item_category(connection, *old_name, name);
    transaction.commit();
}

}  // namespace tillora
