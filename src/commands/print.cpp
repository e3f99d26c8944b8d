// The print family: the print store's reader, taken by the print page.

#include "commands/families.h"

namespace tillora {
namespace {

Answer get_print_html(CommandContext& context, const Arguments&) {
    std::optional<std::string> document = context.state.store.take();
    return document ? json(*document) : json(nullptr);
}

}  // namespace

const CommandFamily& print_family() {
    static const CommandFamily family = {
        {"get_print_html", {}, get_print_html, route::local(), RunOn::main_thread},
    };
    return family;
}

}  // namespace tillora
