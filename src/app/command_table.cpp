/*
 * Joins the command lists of the families into one table and answers lookups by name.
 * `assemble_command_table` copies the specs and throws if a name repeats or a route reads an
 * argument its command doesn't declare. The table is built on first use and then stays unchanged,
 * which lets `find_command_spec` and `find_forward_route` hand out pointers into it.
 */
#include "app/command_table.h"

#include <fmt/format.h>

#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "commands/families.h"

namespace tillora {
namespace {

bool declares(const CommandSpec& spec, std::string_view key) {
    for (const ArgSpec& arg : spec.args) {
        if (arg.key == key) return true;
    }
    return false;
}

// The "{arg}" segments of a path.
std::vector<std::string_view> path_arguments(std::string_view path) {
    // The returned views point into `path`, so its text must outlive them. "/a/{id}/b/{n}" gives
    // "id" and "n".
    std::vector<std::string_view> keys;
    for (size_t open = path.find('{'); open != std::string_view::npos;
         open = path.find('{', open + 1)) {
        const size_t close = path.find('}', open);
        // An opening brace that is never closed ends the scan and adds no key.
        if (close == std::string_view::npos) break;
        keys.push_back(path.substr(open + 1, close - open - 1));
    }
    return keys;
}

// Every argument a route reads from its command.
std::vector<std::string_view> route_arguments(const ForwardRoute& route) {
    // The same key may appear more than once; the caller only checks that each one is declared.
    std::vector<std::string_view> keys = path_arguments(route.path);
    for (const QueryParam& param : route.query) keys.push_back(param.arg);
    if (!route.body_arg.empty()) keys.push_back(route.body_arg);
    if (!route.empty_arg.empty()) keys.push_back(route.empty_arg);
    // The fields of a rewritten record name the record's members, not arguments.
    if (route.body != BodySource::record_fields) {
        for (const BodyField& field : route.fields) keys.push_back(field.arg);
    }
    return keys;
}

}  // namespace

std::vector<CommandSpec> assemble_command_table(const std::vector<const CommandFamily*>& families) {
    std::vector<CommandSpec> table;
    // The views come from the families' specs rather than from `table`, whose elements move as it
    // grows.
    std::unordered_set<std::string_view> names;
    for (const CommandFamily* family : families) {
        for (const CommandSpec& spec : *family) {
            if (!names.insert(spec.name).second)
                throw std::logic_error(fmt::format("{} is declared twice", spec.name));
            if (spec.route) {
                for (std::string_view key : route_arguments(*spec.route)) {
                    if (!declares(spec, key)) {
                        throw std::logic_error(
                            fmt::format("the route of {} reads undeclared {}", spec.name, key));
                    }
                }
            }
            table.push_back(spec);
            // The route learns its command's name here, on the copy in the table; the family's own
            // spec isn't changed.
            if (table.back().route) table.back().route->command = table.back().name;
        }
    }
    return table;
}

std::vector<const CommandFamily*> all_families() {
    // This order becomes the order of the table and of `forwarding_table`. A family left out here
    // has no commands in either.
    return {&app_family(),
            &connection_family(),
            &server_family(),
            &print_family(),
            &dev_family(),
            &categories_family(),
            &inventory_family(),
            &items_family(),
            &item_images_family(),
            &production_family(),
            &taxes_family(),
            &settings_family(),
            &settings_logos_family(),
            &pin_family(),
            &pins_family(),
            &onboarding_family(),
            &orders_family(),
            &order_changes_family(),
            &order_queries_family(),
            &sales_family(),
            &sale_queries_family(),
            &customers_family(),
            &customer_queries_family(),
            &credit_family(),
            &credit_queries_family(),
            &returns_family(),
            &cash_family(),
            &reports_family(),
            &backup_family(),
            &dashboard_family(),
            &data_family(),
            &gdrive_family()};
}

const std::vector<CommandSpec>& command_table() {
    // Built once, even when several threads ask first. If assembling throws, the static stays
    // unset and the next call tries again.
    static const std::vector<CommandSpec> table = assemble_command_table(all_families());
    return table;
}

const CommandSpec* find_command_spec(std::string_view name) {
    static const auto index = [] {
        std::unordered_map<std::string_view, const CommandSpec*> map;
        // The map holds addresses of table elements, which is sound only because the table is
        // const once built.
        for (const CommandSpec& spec : command_table()) map.emplace(spec.name, &spec);
        return map;
    }();
    auto found = index.find(name);
    return found == index.end() ? nullptr : found->second;
}

const std::vector<ForwardRoute>& forwarding_table() {
    static const std::vector<ForwardRoute> routes = [] {
        std::vector<ForwardRoute> list;
        for (const CommandSpec& spec : command_table()) {
            // These are copies, so their addresses differ from the pointers `find_forward_route`
            // gives for the same commands.
            if (spec.route) list.push_back(*spec.route);
        }
        return list;
    }();
    return routes;
}

const ForwardRoute* find_forward_route(std::string_view command) {
    const CommandSpec* spec = find_command_spec(command);
    // An unknown command and a known one without a route both give nullptr, so a caller can't tell
    // them apart here.
    return spec && spec->route ? &*spec->route : nullptr;
}

}  // namespace tillora
