// The customers family's writes: creating and editing a customer under one set of rules (a name,
// a phone that passes the phone rule, a phone no other customer has), switching a customer's
// status, and deleting a customer who has no history and owes nothing. Each runs in one write
// transaction, so a check and the write it guards see the same database.

#include <fmt/format.h>

#include <optional>
#include <string>

#include "commands/families.h"
#include "db/query.h"
#include "db/reads/customer_reads.h"
#include "db/records/customer_records.h"
#include "db/records/input_records.h"
#include "db/writes/customer_writes.h"
#include "services/sales/customer_removal.h"
#include "util/command_error.h"
#include "util/trim.h"

namespace tillora {
namespace {

// Nothing when the phone is acceptable, otherwise the reason. Spaces, brackets, plus signs,
// dashes and dots may format the number; any other character, a tab or a no-break space inside
// included, is refused before the digits are counted. It only judges: the phone is stored as typed.
std::optional<std::string_view> validate_phone(std::string_view phone) {
    const std::string_view trimmed = trim_unicode_space(phone);
    if (trimmed.empty()) return "Phone number is required";
    size_t digits = 0;
    for (char c : trimmed) {
        if (c == ' ' || c == '(' || c == ')' || c == '+' || c == '-' || c == '.') continue;
        if (c < '0' || c > '9')
            return "Phone number must contain only numbers (dashes and spaces are allowed for "
                   "formatting)";
        ++digits;
    }
    if (digits < 7) return "Phone number must have at least 7 digits";
    if (digits > 15) return "Phone number cannot exceed 15 digits";
    return std::nullopt;
}

// A customer's master data as it is stored: trimmed, the address NULL only when none was given.
struct CustomerFields {
    std::string name;
    std::string phone;
    std::optional<std::string> address;
};

CustomerFields checked_customer(const Arguments& args) {
    const db::CreateCustomerInput input =
        args.record("customer", db::create_customer_input_from_json);
    CustomerFields fields{std::string(trim_unicode_space(input.name)),
                          std::string(trim_unicode_space(input.phone)), std::nullopt};
    if (fields.name.empty()) throw CommandError("Customer name is required");
    if (const auto problem = validate_phone(input.phone)) throw CommandError(std::string(*problem));
    if (input.address) fields.address = std::string(trim_unicode_space(*input.address));
    return fields;
}

// Refuses a phone that a customer other than `self` holds, naming that customer.
void refuse_taken_phone(db::Connection& connection, const std::string& phone,
                        std::optional<std::int64_t> self) {
    const auto holder = db::find_customer_by_phone(connection, phone);
    if (holder && holder->id != self) {
        throw CommandError(fmt::format("A customer with phone number \"{}\" already exists ({})",
                                       phone, holder->name));
    }
}

json customer_or_null(db::Connection& connection, std::int64_t id) {
    const auto customer = db::read_customer(connection, id);
    return customer ? db::customer_to_json(*customer) : json(nullptr);
}

Answer customers_create(CommandContext& context, const Arguments& args) {
    const CustomerFields fields = checked_customer(args);
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    refuse_taken_phone(*connection, fields.phone, std::nullopt);
    const std::int64_t id =
        db::insert_customer(*connection, fields.name, fields.phone, fields.address);
    transaction.commit();
    return json{{"id", id},
                {"name", fields.name},
                {"phone", fields.phone},
                {"address", fields.address ? json(*fields.address) : json(nullptr)}};
}

// An id without a customer changes nothing and answers null.
Answer customers_update(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    const CustomerFields fields = checked_customer(args);
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    refuse_taken_phone(*connection, fields.phone, id);
    db::update_customer(*connection, id, fields.name, fields.phone, fields.address);
    json answer = customer_or_null(*connection, id);
    transaction.commit();
    return answer;
}

// Exactly "active" becomes "inactive"; any other status becomes "active".
Answer customers_toggle_status(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    db::toggle_customer_status(*connection, id);
    json answer = customer_or_null(*connection, id);
    transaction.commit();
    return answer;
}

// The rules of a customer's removal are the service's, which the LAN route calls as well.
Answer customers_delete(CommandContext& context, const Arguments& args) {
    remove_customer(*context.pool().acquire(), args.integer("id"));
    return json{{"success", true}};
}

void check_customer(const json& value) { db::create_customer_input_from_json(value); }

const std::vector<BodyField> k_customer_body = {
    {"name", "name"}, {"phone", "phone"}, {"address", "address"}};

}  // namespace

const CommandFamily& customers_family() {
    using route::M;
    static const CommandFamily family = {
        {"customers_create",
         {arg::record("customer", check_customer)},
         customers_create,
         route::send_record(M::post, "/api/customers", "customer", k_customer_body)},
        {"customers_delete",
         {arg::integer("id")},
         customers_delete,
         route::del("/api/customers/{id}")},
        {"customers_toggle_status",
         {arg::integer("id")},
         customers_toggle_status,
         route::send_empty(M::patch, "/api/customers/{id}/toggle-status")},
        {"customers_update",
         {arg::integer("id"), arg::record("customer", check_customer)},
         customers_update,
         route::send_record(M::put, "/api/customers/{id}", "customer", k_customer_body)},
    };
    return family;
}

}  // namespace tillora
