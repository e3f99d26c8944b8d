/*
 * Compiles a fixed list of content-blocker rules into a WebKit filter and adds it to the content
 * managers of views. The constructor only starts the work; the callback later stores the filter or
 * reports the failure, marks the object settled and tells the owner. Both outcomes settle it, so
 * an owner that waits is not held up by a failure.
 */
#include "shell/print_resource_filter.h"

#include <cstdio>
#include <string_view>

namespace tillora::shell {
namespace {

constexpr const char* k_identifier = "tillora-print-window";
// WebKit's content-blocker rules, later rules overriding earlier ones: block everything, then let
// data: addresses and documents through.
constexpr std::string_view k_rules = R"([
  {"trigger": {"url-filter": ".*"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^data:"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": ".*", "resource-type": ["document"]}, "action": {"type": "ignore-previous-rules"}}
])";

}  // namespace

PrintResourceFilter::PrintResourceFilter(const std::filesystem::path& folder,
                                         std::function<void()> settled)
    : m_store(webkit_user_content_filter_store_new(folder.c_str())),
      m_on_settled(std::move(settled)) {
    // The rules have static storage, so the bytes can point at them without a copy while the save
    // runs on. Under these rules an https picture matches only the first and is blocked, while a
    // data: picture also matches the second, which lifts the block.
    GBytes* rules = g_bytes_new_static(k_rules.data(), k_rules.size());
    webkit_user_content_filter_store_save(m_store.get(), k_identifier, rules, m_cancellable.get(),
                                          on_saved, this);
    g_bytes_unref(rules);
}

// Cancelling does not drop the callback: it still runs later, with the cancelled error, and must
// return before it touches this object.
PrintResourceFilter::~PrintResourceFilter() { g_cancellable_cancel(m_cancellable.get()); }

void PrintResourceFilter::on_saved(GObject* store, GAsyncResult* result, gpointer data) {
    GError* raw_error = nullptr;
    WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &raw_error);
    GErrorPtr error(raw_error);
    // Cancelled: the filter has gone, and `data` with it.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto* self = static_cast<PrintResourceFilter*>(data);
    if (filter) {
        self->m_filter.reset(filter);
    } else {
        std::fprintf(stderr, "print windows load without their resource filter: %s\n",
                     error ? error->message : "unknown error");
    }
    // Set before the call, because the owner's function asks settled() and would otherwise go on
    // waiting.
    self->m_settled = true;
    self->m_on_settled();
}

void PrintResourceFilter::apply(WebKitUserContentManager* manager) const {
    if (m_filter) webkit_user_content_manager_add_filter(manager, m_filter.get());
}

}  // namespace tillora::shell
