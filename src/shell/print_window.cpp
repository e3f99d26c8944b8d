#include "shell/print_window.h"

#include <algorithm>
#include <string>

#include "services/printing/print_paper.h"
#include "shell/bridge.h"
#include "shell/glib_ptr.h"
#include "shell/page_origin.h"
#include "shell/screen_workarea.h"
#include "shell/window_fit.h"
#include "util/command_error.h"

namespace tillora::shell {
namespace {

constexpr int k_width = 860;
constexpr int k_height = 1000;
constexpr guint k_print_delay_ms = 1200;
constexpr const char* k_print_page = "tillora://app/print.html";
// The preview file is any document a page printed: its styles apply, its pictures show when they
// are data: addresses, and nothing else is fetched.
constexpr const char* k_preview_file_policy =
    "default-src 'none'; img-src data:; style-src 'unsafe-inline'";
// The height is measured in a world of its own: the document's scripts never run, and the print
// page's cannot see or change the measurement.
constexpr const char* k_measure_world = "tillora-print";
constexpr const char* k_measure_script = "document.documentElement.scrollHeight";

}  // namespace

struct PrintWindows::Window {
    PrintWindows* owner;
    GtkWindow* window;    // a toplevel: GTK owns it until it is closed
    ScreenRect workarea;  // of the monitor it opened on
    WebKitWebView* view;  // owned by `window`
    std::string address;  // the one address the view may load
    std::optional<double> paper_width_mm;
    bool prints_after_delay = false;  // a preview file; the print page asks for its print itself
    bool loading = false;             // set once the filter has settled and the address is loading
    guint print_timer = 0;            // the pending 1.2 s print of a preview file, 0 when none
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};  // cancelled when the window goes
    bool printed = false;
};

namespace {

using Window = PrintWindows::Window;

gboolean admit_only_preview(WebKitWebView*, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    const auto* window = static_cast<const Window*>(data);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && window->address == uri) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

GObjectPtr<GtkPageSetup> roll_page_setup(double width_mm, double content_px) {
    GObjectPtr<GtkPageSetup> setup(gtk_page_setup_new());
    GtkPaperSize* paper = gtk_paper_size_new_custom("tillora-roll", "Receipt roll", width_mm,
                                                    roll_paper_height_mm(content_px), GTK_UNIT_MM);
    gtk_page_setup_set_paper_size(setup.get(), paper);
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(setup.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(setup.get(), 0, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup.get(), 0, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup.get(), 0, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup.get(), 0, GTK_UNIT_MM);
    return setup;
}

// What the print dialog is placed by while it runs; lives on the stack of run_print_dialog.
struct DialogPlacement {
    GtkWindow* preview;
    ScreenRect workarea;
};

// The dialog that WebKit builds for the preview is only reachable when it is shown: it is the
// window shown transient for the preview, and it is moved beside the preview before it maps.
gboolean place_print_dialog(GSignalInvocationHint*, guint, const GValue* params, gpointer data) {
    const auto* placement = static_cast<const DialogPlacement*>(data);
    auto* shown = GTK_WIDGET(g_value_get_object(&params[0]));
    if (!GTK_IS_WINDOW(shown) ||
        gtk_window_get_transient_for(GTK_WINDOW(shown)) != placement->preview)
        return TRUE;
    GtkRequisition natural{0, 0};
    gtk_widget_get_preferred_size(shown, nullptr, &natural);
    int default_width = 0;
    int default_height = 0;
    gtk_window_get_default_size(GTK_WINDOW(shown), &default_width, &default_height);
    ScreenRect preview;
    gtk_window_get_position(placement->preview, &preview.x, &preview.y);
    gtk_window_get_size(placement->preview, &preview.width, &preview.height);
    const ScreenRect place =
        place_beside(placement->workarea, preview, std::max(natural.width, default_width),
                     std::max(natural.height, default_height));
    gtk_window_move(GTK_WINDOW(shown), place.x, place.y);
    return TRUE;
}

// Opens the system print dialog for the view, beside the preview; returns when the dialog has
// closed.
void run_print_dialog(Window* window, GtkPageSetup* setup) {
    GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(window->view));
    if (setup) webkit_print_operation_set_page_setup(operation.get(), setup);
    // The dialog's own loop may close the window; the parent is kept alive until it returns.
    GObjectPtr<GtkWindow> parent(GTK_WINDOW(g_object_ref(window->window)));
    DialogPlacement placement{parent.get(), window->workarea};
    const guint show_signal = g_signal_lookup("show", GTK_TYPE_WIDGET);
    const gulong placing =
        g_signal_add_emission_hook(show_signal, 0, place_print_dialog, &placement, nullptr);
    webkit_print_operation_run_dialog(operation.get(), parent.get());
    g_signal_remove_emission_hook(show_signal, placing);
}

void measured(GObject* view, GAsyncResult* result, gpointer data) {
    GError* raw_error = nullptr;
    GObjectPtr<JSCValue> value(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
    GErrorPtr error(raw_error);
    // Cancelled: the window has gone, and `data` with it.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto* window = static_cast<Window*>(data);
    const double content_px =
        value && jsc_value_is_number(value.get()) ? jsc_value_to_double(value.get()) : 0;
    run_print_dialog(window, roll_page_setup(*window->paper_width_mm, content_px).get());
}

// Asks for the print dialog, once per window. A roll document first has its height measured.
void print_once(Window* window) {
    if (window->printed) return;
    window->printed = true;
    if (!window->paper_width_mm) return run_print_dialog(window, nullptr);
    webkit_web_view_evaluate_javascript(window->view, k_measure_script, -1, k_measure_world,
                                        nullptr, window->cancellable.get(), measured, window);
}

gboolean print_after_delay(gpointer data) {
    auto* window = static_cast<Window*>(data);
    window->print_timer = 0;
    print_once(window);
    return G_SOURCE_REMOVE;
}

// The print page asks for printing itself once it has the document; that request is the one
// print, on the document's paper.
gboolean print_page_asks(WebKitWebView*, WebKitPrintOperation*, gpointer data) {
    print_once(static_cast<Window*>(data));
    return TRUE;
}

// `policy` is added to the one the document brings; null adds none (the print page is served
// with its own).
WebKitWebView* preview_view(WebKitWebContext* context, WebKitUserContentManager* manager,
                            bool scripts, const char* policy) {
    GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    // Without markup scripts the document's script elements and handler attributes are dropped;
    // the shell's own measurement still runs.
    webkit_settings_set_enable_javascript_markup(settings.get(), scripts);
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                        "user-content-manager", manager, "settings", settings.get(),
                                        "default-content-security-policy", policy, nullptr));
}

}  // namespace

PrintWindows::PrintWindows(WebKitWebContext* context, GtkWindow* parent,
                           const std::unique_ptr<App>& app, PlatformServices& platform,
                           const std::filesystem::path& filter_folder)
    : m_context(context),
      m_parent(parent),
      m_print_bridge(std::make_unique<Bridge>(BridgeRole::print, app, platform)),
      m_filter(filter_folder, [this] {
          main_thread_role.enter();  // the filter settles from the main loop
          load_when_filtered();
      }) {}

PrintWindows::~PrintWindows() { close(); }

bool PrintWindows::close() {
    if (!m_open) return false;
    gtk_widget_destroy(GTK_WIDGET(m_open->window));  // on_destroy clears m_open
    return true;
}

WebKitWebView* PrintWindows::view() const { return m_open ? m_open->view : nullptr; }

void PrintWindows::on_destroy(GtkWidget*, gpointer data) {
    main_thread_role.enter();  // a GTK signal
    std::unique_ptr<Window> window(static_cast<Window*>(data));
    if (window->print_timer) g_source_remove(window->print_timer);
    g_cancellable_cancel(window->cancellable.get());
    if (window->owner->m_open == window.get()) {
        window->owner->m_open = nullptr;
        window->owner->m_print_bridge->set_view(nullptr);
    }
}

void PrintWindows::open(const PrintPreview& preview) {
    close();
    auto window = std::make_unique<Window>();
    window->owner = this;
    window->paper_width_mm = preview.paper_width_mm;
    if (preview.file) {
        GError* raw_error = nullptr;
        GCharsPtr uri(g_filename_to_uri(preview.file->c_str(), nullptr, &raw_error));
        if (!uri) {
            GErrorPtr error(raw_error);
            throw CommandError(error->message);
        }
        window->address = uri.get();
        GObjectPtr<WebKitUserContentManager> no_bridge(webkit_user_content_manager_new());
        window->view = preview_view(m_context, no_bridge.get(), false, k_preview_file_policy);
        window->prints_after_delay = true;
    } else {
        window->address = k_print_page;
        window->view = preview_view(m_context, m_print_bridge->content_manager(), true, nullptr);
        m_print_bridge->set_view(window->view);
        g_signal_connect(window->view, "print", G_CALLBACK(print_page_asks), window.get());
    }
    window->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window->window, "Print Preview");
    gtk_window_set_role(window->window, "print_window");
    window->workarea = workarea_for(m_parent);
    const ScreenRect place = fit_preview(window->workarea, k_width, k_height);
    gtk_window_set_default_size(window->window, place.width, place.height);
    gtk_window_move(window->window, place.x, place.y);
    g_signal_connect(window->view, "decide-policy", G_CALLBACK(admit_only_preview), window.get());
    g_signal_connect(window->view, "create", G_CALLBACK(refuse_new_window), nullptr);
    gtk_container_add(GTK_CONTAINER(window->window), GTK_WIDGET(window->view));
    g_signal_connect(window->window, "destroy", G_CALLBACK(on_destroy), window.get());
    gtk_widget_show_all(GTK_WIDGET(window->window));
    m_open = window.release();
    load_when_filtered();
}

void PrintWindows::load_when_filtered() {
    if (!m_open || m_open->loading || !m_filter.settled()) return;
    Window* window = m_open;
    window->loading = true;
    m_filter.apply(webkit_web_view_get_user_content_manager(window->view));
    webkit_web_view_load_uri(window->view, window->address.c_str());
    if (window->prints_after_delay)
        window->print_timer = g_timeout_add(k_print_delay_ms, print_after_delay, window);
}

}  // namespace tillora::shell
