#include "shell/option_menu.h"

#include "shell/glib_ptr.h"

namespace tillora::shell {
namespace {

// How far the options of a group sit in from its heading.
constexpr int k_group_child_indent_px = 12;

// One open drop-down list: the page's option menu and the GtkMenu that shows it. It lives from
// the page's request until the menu has gone, whether the user chose, pressed Escape or clicked
// elsewhere, or the page closed it, and tells the option menu once that it closed, as only then
// does the page take the list back. It never outlives the view: WebKit aborts when an option
// menu is released after its view. GTK main thread.
class OptionMenuPopup {
  public:
    static void open(WebKitWebView* view, WebKitOptionMenu* options, GdkEvent* trigger,
                     const GdkRectangle& select_box) {
        auto* popup = new OptionMenuPopup(view, options);  // deletes itself in end()
        GtkMenu* menu = GTK_MENU(popup->m_menu.get());
        gtk_widget_set_size_request(GTK_WIDGET(menu), select_box.width, -1);
        gtk_menu_popup_at_rect(menu, gtk_widget_get_window(GTK_WIDGET(view)), &select_box,
                               GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
        if (popup->m_selected) gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), popup->m_selected);
    }

  private:
    OptionMenuPopup(WebKitWebView* view, WebKitOptionMenu* options)
        : m_view(view),
          m_options(WEBKIT_OPTION_MENU(g_object_ref(options))),
          m_menu(GTK_WIDGET(g_object_ref_sink(gtk_menu_new()))) {
        const guint count = webkit_option_menu_get_n_items(options);
        for (guint index = 0; index < count; ++index) {
            GtkWidget* row = row_for(index);
            gtk_menu_shell_append(GTK_MENU_SHELL(m_menu.get()), row);
        }
        gtk_widget_show_all(m_menu.get());
        gtk_menu_attach_to_widget(GTK_MENU(m_menu.get()), GTK_WIDGET(view), nullptr);
        g_signal_connect(m_menu.get(), "selection-done", G_CALLBACK(done), this);
        g_signal_connect(m_menu.get(), "deactivate", G_CALLBACK(popped_down), this);
        g_signal_connect(options, "close", G_CALLBACK(closed_by_page), this);
        g_signal_connect(view, "destroy", G_CALLBACK(view_destroyed), this);
    }

    ~OptionMenuPopup() {
        if (m_finish_source) g_source_remove(m_finish_source);
        g_signal_handlers_disconnect_by_data(m_options.get(), this);
        g_signal_handlers_disconnect_by_data(m_view, this);
        gtk_widget_destroy(m_menu.get());
    }

    // A group heading is a bold line that cannot be chosen; an option is a radio line, set on
    // the one the list holds now. Text goes in as plain text, never as markup.
    GtkWidget* row_for(guint index) {
        WebKitOptionMenuItem* item = webkit_option_menu_get_item(m_options.get(), index);
        const char* text = webkit_option_menu_item_get_label(item);
        GtkWidget* row = nullptr;
        if (webkit_option_menu_item_is_group_label(item)) {
            GCharsPtr escaped(g_markup_escape_text(text, -1));
            GCharsPtr bold(g_strconcat("<b>", escaped.get(), "</b>", nullptr));
            GtkWidget* label = gtk_label_new(nullptr);
            gtk_label_set_markup(GTK_LABEL(label), bold.get());
            gtk_label_set_xalign(GTK_LABEL(label), 0);
            row = gtk_menu_item_new();
            gtk_container_add(GTK_CONTAINER(row), label);
            gtk_widget_set_sensitive(row, FALSE);
        } else {
            row = gtk_check_menu_item_new_with_label(text);
            gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(row), TRUE);
            // Set before "activate" is connected: setting it activates the row.
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(row),
                                           webkit_option_menu_item_is_selected(item));
            if (webkit_option_menu_item_is_selected(item)) m_selected = row;
            if (webkit_option_menu_item_is_group_child(item))
                gtk_widget_set_margin_start(gtk_bin_get_child(GTK_BIN(row)),
                                            k_group_child_indent_px);
            gtk_widget_set_sensitive(row, webkit_option_menu_item_is_enabled(item));
            g_object_set_data(G_OBJECT(row), "option-index", GUINT_TO_POINTER(index));
            g_signal_connect(row, "activate", G_CALLBACK(chosen), this);
        }
        const char* tooltip = webkit_option_menu_item_get_tooltip(item);
        if (tooltip && *tooltip) gtk_widget_set_tooltip_text(row, tooltip);
        return row;
    }

    void tell_closed() {
        if (m_told_closed) return;
        m_told_closed = true;
        webkit_option_menu_close(m_options.get());
    }

    void end() {
        tell_closed();
        delete this;
    }

    static void chosen(GtkMenuItem* row, gpointer data) {
        auto* self = static_cast<OptionMenuPopup*>(data);
        if (self->m_told_closed) return;
        const guint index = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(row), "option-index"));
        webkit_option_menu_select_item(self->m_options.get(), index);
        webkit_option_menu_activate_item(self->m_options.get(), index);
        self->tell_closed();
    }

    // The user is done (a choice, Escape, a click elsewhere): the page hears it at once, so that
    // a click on the list straight after opens it again instead of closing a list it thinks open.
    static void done(GtkMenuShell*, gpointer data) {
        static_cast<OptionMenuPopup*>(data)->tell_closed();
    }

    // GTK takes the menu down before it activates the chosen row, so the popup ends once that
    // activation has run.
    static void popped_down(GtkMenuShell*, gpointer data) {
        auto* self = static_cast<OptionMenuPopup*>(data);
        if (!self->m_finish_source) self->m_finish_source = g_idle_add(finish, self);
    }

    static void closed_by_page(WebKitOptionMenu*, gpointer data) {
        auto* self = static_cast<OptionMenuPopup*>(data);
        self->m_told_closed = true;
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(self->m_menu.get()));
    }

    static void view_destroyed(GtkWidget*, gpointer data) {
        static_cast<OptionMenuPopup*>(data)->end();
    }

    static gboolean finish(gpointer data) {
        auto* self = static_cast<OptionMenuPopup*>(data);
        self->m_finish_source = 0;
        self->end();
        return G_SOURCE_REMOVE;
    }

    WebKitWebView* m_view;
    GObjectPtr<WebKitOptionMenu> m_options;
    GObjectPtr<GtkWidget> m_menu;
    GtkWidget* m_selected = nullptr;  // the row of the option the list holds, owned by m_menu
    bool m_told_closed = false;
    guint m_finish_source = 0;  // the queued finish(), if any
};

gboolean show_option_menu(WebKitWebView* view, WebKitOptionMenu* options, GdkEvent* trigger,
                          GdkRectangle* select_box, gpointer) {
    OptionMenuPopup::open(view, options, trigger, *select_box);
    return TRUE;
}

}  // namespace

void use_plain_option_menus(WebKitWebView* view) {
    g_signal_connect(view, "show-option-menu", G_CALLBACK(show_option_menu), nullptr);
}

}  // namespace tillora::shell
