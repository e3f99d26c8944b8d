// Drop-down lists in a real WebKitWebView (run under Xvfb): the shell's popup opens under the
// list, shows every group heading and option as the page's text, marks the option the list
// holds, and a choice made from the keyboard reaches the page while Escape leaves it alone.

#include "shell/option_menu.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tillora::shell {
namespace {

// These two repeat the list's style in k_page and must change with it: left is 20, and bottom is
// top 20 plus height 32, which makes 52.
constexpr int k_select_left = 20;
constexpr int k_select_bottom = 52;
// The entities produce text that looks like markup, ampersands and the direction marks U+200F and
// U+200E, so a popup that parsed or stripped its labels would show different rows. The page
// reports back through its title, first "ready" and later the value of a changed list.
constexpr const char* k_page = R"(<!DOCTYPE html><html><body style="margin:0">
<select id="products" style="position:absolute; left:20px; top:20px; width:300px; height:32px">
<optgroup label="Drinks"><option value="1">Rusk (Stock: 12)</option></optgroup>
<optgroup label="Food &amp; Beverages"><option value="2" selected>Tea</option>
<option value="3">Cake &lt;small&gt;</option></optgroup>
<optgroup label="&lt;b&gt;x&lt;/b&gt;"><option value="4" disabled>Milk</option></optgroup>
<optgroup label="&#x200F;חלב&#x200F;"><option value="5">&#x200E;Soda &amp; Co</option></optgroup>
</select>
<script>
// Ready once the view has given the page its size: a click before then finds no list.
function noteReady() { if (innerWidth > 0) document.title = 'ready'; }
addEventListener('resize', noteReady);
noteReady();
document.getElementById('products').addEventListener('change', (event) => {
  document.title = 'changed to ' + event.target.value;
});
</script></body></html>)";

// The order must match k_kinds below, which is indexed by the enum's value.
enum class Kind { heading, option, held, disabled };

struct Row {
    std::string text;
    Kind kind;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it to print rows when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    constexpr const char* k_kinds[] = {"heading", "option", "held", "disabled"};
    return out << '"' << row.text << "\" " << k_kinds[static_cast<int>(row.kind)];
}

// Runs the main loop without blocking, so the limit of 15,000,000 microseconds (15 s) holds even
// when no event arrives. The condition is asked once more at the end, and false means that time
// ran out.
bool pump_until(const std::function<bool()>& done) {
    const gint64 end = g_get_monotonic_time() + 15'000'000;
    while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
    return done();
}

// The drop-down popup on the screen, if one is open.
GtkMenu* open_menu() {
    // GTK puts a popup menu into a toplevel window of its own, so the search goes through the
    // toplevels and looks at their child. The mapped test leaves out a menu that still exists but
    // is closed.
    GtkMenu* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* each = toplevels; each && !found; each = each->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(each->data));
        if (GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) found = GTK_MENU(child);
    }
    // Frees only the list; the menu returned is borrowed and must not be released by the caller.
    g_list_free(toplevels);
    return found;
}

// Reads the popup back from its widgets: a check item is an option, and any other item is taken as
// a heading.
std::vector<Row> rows_of(GtkMenu* menu) {
    std::vector<Row> rows;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* each = children; each; each = each->next) {
        auto* row = GTK_WIDGET(each->data);
        const std::string text = gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(row))));
        Kind kind = Kind::heading;
        if (GTK_IS_CHECK_MENU_ITEM(row)) {
            // Sensitivity is tested first, so an option that is both disabled and held counts as
            // disabled.
            kind = !gtk_widget_get_sensitive(row) ? Kind::disabled
                   : gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(row)) ? Kind::held
                                                                              : Kind::option;
        } else {
            // A heading must be insensitive, so that it cannot be chosen.
            EXPECT_FALSE(gtk_widget_get_sensitive(row)) << text;
        }
        rows.push_back({text, kind});
    }
    g_list_free(children);
    return rows;
}

// Gives each test its own window, with the page loaded and laid out before the test body runs. The
// popup handling is installed on the view before the page is loaded.
class OptionMenuTest : public ::testing::Test {
  protected:
    OptionMenuTest() {
        gtk_window_set_default_size(m_window, 600, 400);
        gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
        use_plain_option_menus(m_view);
        webkit_web_view_load_html(m_view, k_page, "about:blank");
        gtk_widget_show_all(GTK_WIDGET(m_window));
        EXPECT_TRUE(pump_until([&] { return title() == "ready"; }));
    }
    // Destroying the window also releases the view inside it, so the view needs no release of its
    // own.
    ~OptionMenuTest() override { gtk_widget_destroy(GTK_WIDGET(m_window)); }

    // Clicks the list as a person does, and waits for its popup.
    GtkMenu* click_list() {
        for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
            GdkEvent* event = gdk_event_new(type);
            // The click lands at x 40 and y 36, which is halfway down a list that spans 20 to 52.
            event->button.x = k_select_left + 20;
            event->button.y = k_select_bottom - 16;
            event->button.button = 1;
            dispatch(event, GTK_WIDGET(m_view), gdk_seat_get_pointer(seat()));
        }
        EXPECT_TRUE(pump_until([] { return open_menu() != nullptr; }));
        return open_menu();
    }

    // Returns void because ASSERT_TRUE leaves the function with a plain return.
    static void press(GtkMenu* menu, guint key) {
        GdkKeymapKey* codes = nullptr;
        gint count = 0;
        ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(
            gdk_keymap_get_for_display(gdk_display_get_default()), key, &codes, &count));
        for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
            GdkEvent* event = gdk_event_new(type);
            event->key.keyval = key;
            // Takes the first key that produces the symbol. GTK's key bindings look at the
            // hardware code, so the symbol alone would not be enough.
            event->key.hardware_keycode = static_cast<guint16>(codes[0].keycode);
            // Keys go to the popup's own toplevel, not to the window that holds the page.
            dispatch(event, gtk_widget_get_toplevel(GTK_WIDGET(menu)),
                     gdk_seat_get_keyboard(seat()));
        }
        g_free(codes);
    }

    // Hands `event` to GTK as if it came from the display, the way GTK's own tests synthesise
    // input: the display's own sending of events reaches neither WebKit nor a grabbing menu here.
    static void dispatch(GdkEvent* event, GtkWidget* target, GdkDevice* device) {
        // gdk_event_free drops a reference to the event's window, so the event needs one of its
        // own.
        event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(target)));
        event->any.send_event = TRUE;
        if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE)
            event->key.time = GDK_CURRENT_TIME;
        else
            event->button.time = GDK_CURRENT_TIME;
        gdk_event_set_device(event, device);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }

    static GdkSeat* seat() { return gdk_display_get_default_seat(gdk_display_get_default()); }

    std::string title() const {
        // The view has no title until the page sets one, and null cannot become a std::string.
        const char* title = webkit_web_view_get_title(m_view);
        return title ? title : "";
    }

    GtkWindow* m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    WebKitWebView* m_view = WEBKIT_WEB_VIEW(webkit_web_view_new());  // owned by m_window
};

TEST_F(OptionMenuTest, ThePopupShowsThePagesTextUnderTheList) {
    GtkMenu* menu = click_list();
    ASSERT_NE(menu, nullptr);
    const std::vector<Row> expected = {
        {"Drinks", Kind::heading},
        {"Rusk (Stock: 12)", Kind::option},
        {"Food & Beverages", Kind::heading},
        {"Tea", Kind::held},
        {"Cake <small>", Kind::option},
        {"<b>x</b>", Kind::heading},
        {"Milk", Kind::disabled},
        {"\u200F" "חלב" "\u200F", Kind::heading},
        {"\u200E" "Soda & Co", Kind::option},
    };
    EXPECT_EQ(rows_of(menu), expected);

    // Both origins are in screen coordinates, so their difference is the popup's place within the
    // view, wherever the window stands. A few pixels of tolerance are allowed.
    gint view_x = 0, view_y = 0, menu_x = 0, menu_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(m_view)), &view_x, &view_y);
    gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(menu))),
                          &menu_x, &menu_y);
    EXPECT_NEAR(menu_x - view_x, k_select_left, 4);
    EXPECT_NEAR(menu_y - view_y, k_select_bottom, 4);
    press(menu, GDK_KEY_Escape);
    EXPECT_TRUE(pump_until([] { return open_menu() == nullptr; }));
}

TEST_F(OptionMenuTest, AKeyboardChoiceReachesThePageAndEscapeChangesNothing) {
    GtkMenu* menu = click_list();
    ASSERT_NE(menu, nullptr);
    press(menu, GDK_KEY_Down);  // from the held "Tea" to "Cake <small>"
    press(menu, GDK_KEY_Return);
    EXPECT_TRUE(pump_until([&] { return title() == "changed to 3"; })) << title();
    // The old popup must be gone before the next click, or click_list would find it at once and
    // return it.
    EXPECT_TRUE(pump_until([] { return open_menu() == nullptr; }));

    menu = click_list();
    ASSERT_NE(menu, nullptr);
    // Headings count as rows: Drinks 0, Rusk 1, Food & Beverages 2, Tea 3, Cake 4.
    EXPECT_EQ(rows_of(menu)[4], (Row{"Cake <small>", Kind::held}));
    press(menu, GDK_KEY_Down);  // past the disabled "Milk" to "Soda & Co"
    press(menu, GDK_KEY_Escape);
    EXPECT_TRUE(pump_until([] { return open_menu() == nullptr; }));

    // Opens the list again to see what it holds after Escape. Had the move to "Soda & Co" been
    // taken, row 4 would no longer be held and the title would be "changed to 5".
    menu = click_list();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rows_of(menu)[4], (Row{"Cake <small>", Kind::held}));
    EXPECT_EQ(title(), "changed to 3");
    press(menu, GDK_KEY_Escape);
}

}  // namespace
}  // namespace tillora::shell
