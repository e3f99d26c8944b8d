// The print-preview window in a real GTK session (run under Xvfb): the system print dialog is
// watched for, its page set-up read back, and the dialog cancelled.

#include "shell/print_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "shell/glib_ptr.h"
#include "shell/page_scheme.h"
#include "support/fake_http_server.h"
#include "support/temp_dir.h"

namespace tillora::shell {
namespace {

namespace fs = std::filesystem;

// Holds three things that must not take effect: a refresh to another address, a script and an
// error handler. The first would change the view's address, and the other two would put the word
// "ran" into its title.
constexpr const char* k_receipt = R"(<!DOCTYPE html><html><head>
<meta http-equiv="refresh" content="0;url=https://example.invalid/">
<style>@page { size: 80mm auto; margin: 0; } body { width: 80mm; }</style></head>
<body><p>Bread 2 x 4.50</p><p>TOTAL 9</p>
<script>document.title = 'script ran';</script><img src="data:," onerror="document.title = 'handler ran'">
</body></html>)";
// Has no @page rule, unlike the receipt, and is opened without a roll width.
constexpr const char* k_summary =
    "<!DOCTYPE html><html><body><h1>Orders summary</h1></body></html>";
// A document that names a server ({0}) in every way a page can load from one without scripts, and
// a data: picture (a 1 x 1 GIF) that must still show.
constexpr const char* k_outside_references = R"(<!DOCTYPE html><html><head>
<link rel="stylesheet" href="{0}/sheet.css">
<style>@import url("{0}/import.css"); body {{ background: url("{0}/background.png"); }}
@font-face {{ font-family: Remote; src: url("{0}/font.woff"); }} p {{ font-family: Remote; }}</style></head>
<body><p>TOTAL 9</p><img src="{0}/picture.png">
<img id="inline" src="data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7">
<iframe src="{0}/frame.html"></iframe></body></html>)";

// What the watcher noted about one print dialog before cancelling it. Without a page set-up the
// width is empty and margins_mm, the sum of all four margins, stays 0.
struct SeenDialog {
    gint64 at_us;
    GtkWidget* parent;
    std::optional<double> width_mm;
    double margins_mm;
    GdkRectangle frame;  // on the screen, with any window manager's frame
};

// The window must already be realized, since its GdkWindow is what gets measured.
GdkRectangle frame_of(GtkWidget* window) {
    GdkRectangle frame{0, 0, 0, 0};
    gdk_window_get_frame_extents(gtk_widget_get_window(window), &frame);
    return frame;
}

// Opens previews through m_windows while a timer on the same main loop records and cancels print
// dialogs. Nothing happens between the steps of a test unless it runs the loop through one of the
// pump methods or evaluate.
class PrintWindowTest : public ::testing::Test {
  protected:
    PrintWindowTest() : m_app(setup_app(m_dir.path() / "app")) {
        register_page_scheme(m_context.get());
        // The timer also fires inside a nested main loop, so a dialog that runs one can still be
        // cancelled.
        m_watch = g_timeout_add(20, watch_dialogs, this);
    }
    // The timer holds a pointer to this fixture, so it has to be removed before the fixture is
    // gone.
    ~PrintWindowTest() override {
        m_windows.close();
        g_source_remove(m_watch);
    }

    // Each call overwrites the same file. The temporary stream is closed at the end of its
    // statement, so the content is on disk before the path is returned.
    fs::path write_document(const char* html) {
        const fs::path file = m_dir.path() / "print_preview.html";
        std::ofstream(file, std::ios::binary) << html;
        return file;
    }

    // The clock is read before the window opens, so a delay measured from it includes the loading
    // of the page.
    void open(const PrintPreview& preview) {
        m_opened_us = g_get_monotonic_time();
        m_windows.open(preview);
    }

    void pump_for(int ms) {
        const gint64 end = g_get_monotonic_time() + ms * 1000;
        while (g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
    }

    // Runs the main loop until the first dialog (at most 30 s), then 2.5 s more for any second one.
    void pump_past_first_dialog() {
        const gint64 end = g_get_monotonic_time() + 30'000'000;
        while (m_dialogs.empty() && g_get_monotonic_time() < end)
            g_main_context_iteration(nullptr, FALSE);
        // This wait is longer than two delays of 1.2 s, so a single entry in m_dialogs means that
        // the document did not print again.
        pump_for(2500);
    }

    // The value of a script run in the open view's own world (the document's scripts stay off).
    std::string evaluate(const char* script) {
        // Lives on the stack and is filled by the callback. The loop below returns only once done
        // is set, which keeps the pointer valid, but it has no time limit.
        struct Outcome {
            bool done = false;
            std::string text;
        } outcome;
        webkit_web_view_evaluate_javascript(
            m_windows.view(), script, -1, "tillora-test", nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                auto* outcome = static_cast<Outcome*>(data);
                GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(
                    WEBKIT_WEB_VIEW(view), result, nullptr));
                // A script that fails gives no value, and the result is then "(failed)" instead of
                // an empty text.
                GCharsPtr text(value ? jsc_value_to_string(value.get()) : nullptr);
                outcome->text = text ? text.get() : "(failed)";
                outcome->done = true;
            },
            &outcome);
        while (!outcome.done) g_main_context_iteration(nullptr, TRUE);
        return outcome.text;
    }

    // Null when no preview is open.
    GtkWidget* open_window() const {
        return m_windows.view() ? gtk_widget_get_toplevel(GTK_WIDGET(m_windows.view())) : nullptr;
    }

    static gboolean watch_dialogs(gpointer data) {
        auto* self = static_cast<PrintWindowTest*>(data);
        // The type is looked up by name, and the result is 0 until GTK has registered it, which
        // means that no such dialog exists yet.
        const GType dialog_type = g_type_from_name("GtkPrintUnixDialog");
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* each = toplevels; each; each = each->next) {
            auto* window = GTK_WIDGET(each->data);
            if (!dialog_type || !G_TYPE_CHECK_INSTANCE_TYPE(window, dialog_type) ||
                !gtk_widget_get_visible(window))
                continue;
            // The mark makes each dialog count once, although the timer comes round every 20 ms
            // and may meet the same window again.
            if (g_object_get_data(G_OBJECT(window), "seen")) continue;
            g_object_set_data(G_OBJECT(window), "seen", window);
            GtkPageSetup* setup = nullptr;
            // g_object_get hands over a new reference to the page set-up, which is why it is
            // released below.
            g_object_get(window, "page-setup", &setup, nullptr);
            // Everything is noted before the response, because the parent and the frame can be
            // read only while the dialog is there.
            SeenDialog seen{g_get_monotonic_time(),
                            GTK_WIDGET(gtk_window_get_transient_for(GTK_WINDOW(window))),
                            std::nullopt, 0, frame_of(window)};
            if (setup) {
                seen.width_mm = gtk_page_setup_get_paper_width(setup, GTK_UNIT_MM);
                seen.margins_mm = gtk_page_setup_get_top_margin(setup, GTK_UNIT_MM) +
                                  gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_MM) +
                                  gtk_page_setup_get_left_margin(setup, GTK_UNIT_MM) +
                                  gtk_page_setup_get_right_margin(setup, GTK_UNIT_MM);
                g_object_unref(setup);
            }
            self->m_dialogs.push_back(seen);
            // Cancelling ends the print operation without output and lets the test go on
            // unattended.
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        }
        g_list_free(toplevels);
        return G_SOURCE_CONTINUE;
    }

    // The order of these members matters: m_windows is built from the context, the app and the
    // directory, so it comes after them and is destroyed before them.
    tillora::testing::TempDir m_dir;
    std::unique_ptr<App> m_app;
    GObjectPtr<WebKitWebContext> m_context{webkit_web_context_new_ephemeral()};
    PrintWindows m_windows{m_context.get(), nullptr, m_app, headless_platform(),
                           m_dir.path() / "print-filter"};
    std::vector<SeenDialog> m_dialogs;
    gint64 m_opened_us = 0;
    guint m_watch = 0;
};

TEST_F(PrintWindowTest, AReceiptFilePrintsOnceOnRollPaperAfterTheDelay) {
    const fs::path file = write_document(k_receipt);
    open({file, 80});
    GtkWidget* window = open_window();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Print Preview");
    EXPECT_STREQ(gtk_window_get_role(GTK_WINDOW(window)), "print_window");
    pump_past_first_dialog();
    ASSERT_EQ(m_dialogs.size(), 1u);
    // The times are in microseconds, so the dialog may come no earlier than 1.2 s after opening.
    EXPECT_GE(m_dialogs[0].at_us - m_opened_us, 1'200'000);
    EXPECT_EQ(m_dialogs[0].parent, window);
    ASSERT_TRUE(m_dialogs[0].width_mm);
    // The tolerance covers rounding when the paper width is converted between units.
    EXPECT_NEAR(*m_dialogs[0].width_mm, 80, 0.01);
    EXPECT_EQ(m_dialogs[0].margins_mm, 0);

    // Neither the document's scripts nor its redirect ran.
    GCharsPtr uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    EXPECT_STREQ(webkit_web_view_get_uri(m_windows.view()), uri.get());
    const char* title = webkit_web_view_get_title(m_windows.view());
    EXPECT_TRUE(!title || std::string_view(title).find("ran") == std::string_view::npos) << title;
}

// The test display is 1600 x 900, shorter than the preview's preferred 1000.
TEST_F(PrintWindowTest, ThePreviewFitsTheScreenAndItsPrintDialogOpensBesideIt) {
    GdkRectangle workarea{0, 0, 0, 0};
    gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default()), &workarea);
    // Checks the test's premise: on a higher screen the preferred height would fit and nothing
    // would be shown.
    ASSERT_EQ(workarea.height, 900);
    open({write_document(k_summary), std::nullopt});
    pump_past_first_dialog();
    ASSERT_EQ(m_dialogs.size(), 1u);
    const GdkRectangle preview = frame_of(open_window());
    GdkRectangle on_screen{0, 0, 0, 0};
    ASSERT_TRUE(gdk_rectangle_intersect(&preview, &workarea, &on_screen));
    // The intersection keeps the preview's full height only if no part of it lies above or below
    // the work area.
    EXPECT_EQ(on_screen.height, preview.height);
    EXPECT_EQ(on_screen.width, 860);
    EXPECT_GE(preview.height, 700);
    const GdkRectangle dialog = m_dialogs[0].frame;
    EXPECT_FALSE(gdk_rectangle_intersect(&preview, &dialog, nullptr))
        << "preview " << preview.x << "," << preview.y << " " << preview.width << "x"
        << preview.height << ", dialog " << dialog.x << "," << dialog.y << " " << dialog.width
        << "x" << dialog.height;
    // The dialog lies wholly on the screen when its intersection with the work area has the
    // dialog's own size.
    EXPECT_TRUE(gdk_rectangle_intersect(&dialog, &workarea, &on_screen) &&
                on_screen.width == dialog.width && on_screen.height == dialog.height);
}

TEST_F(PrintWindowTest, OtherDocumentsKeepTheDefaultPaper) {
    open({write_document(k_summary), std::nullopt});
    pump_past_first_dialog();
    ASSERT_EQ(m_dialogs.size(), 1u);
    // A dialog without a page set-up has no width to compare. Otherwise the test asks only that
    // the paper is not the 80 mm roll, since the default depends on the system.
    if (m_dialogs[0].width_mm) {
        EXPECT_GT(std::abs(*m_dialogs[0].width_mm - 80), 1);
    }
}

TEST_F(PrintWindowTest, AWindowClosedBeforeTheDelayPrintsNothing) {
    open({write_document(k_receipt), 80});
    pump_for(300);
    // The first call closes the window and says so; the second finds none open.
    EXPECT_TRUE(m_windows.close());
    EXPECT_FALSE(m_windows.close());
    // Together with the 300 ms above this makes 2.8 s, well past the 1.2 s at which the receipt
    // would have printed.
    pump_for(2500);
    EXPECT_TRUE(m_dialogs.empty());
}

TEST_F(PrintWindowTest, ANewDocumentReplacesTheWindowAndOnlyItPrints) {
    open({write_document(k_receipt), 80});
    pump_for(500);
    // Opening again restarts m_opened_us. A print still pending from the receipt would come about
    // 0.7 s after this and fail the check for 1.2 s.
    open({write_document(k_summary), std::nullopt});
    GtkWidget* second = open_window();
    pump_past_first_dialog();
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].parent, second);
    EXPECT_GE(m_dialogs[0].at_us - m_opened_us, 1'200'000);
}

TEST_F(PrintWindowTest, ThePrintPagePrintsTheStoredDocumentOnce) {
    // With no file in the preview, the window loads the print page, which gets its document from
    // this store.
    m_app->state().store.put(k_receipt);
    open({std::nullopt, 80});
    pump_past_first_dialog();
    ASSERT_EQ(m_dialogs.size(), 1u);
    ASSERT_TRUE(m_dialogs[0].width_mm);
    EXPECT_NEAR(*m_dialogs[0].width_mm, 80, 0.01);
    EXPECT_STREQ(webkit_web_view_get_uri(m_windows.view()), "tillora://app/print.html");
    // The page has already taken the document, so a second take finds nothing.
    EXPECT_FALSE(m_app->state().store.take());
}

TEST_F(PrintWindowTest, NothingLoadsButTheDocumentAndDataAddresses) {
    // Answers every request with an empty 200 and records it, so any fetch by the document can be
    // seen.
    testing::FakeHttpServer server(testing::answer_with(200, "", "text/plain"));
    // fmt puts the server's address in place of each {0} and turns the doubled braces of the style
    // rules into single ones.
    const std::string html = fmt::format(k_outside_references, server.url());
    struct Case {
        const char* label;
        bool preview_file;  // else the print page
    };
    const Case cases[] = {{"preview file", true}, {"print page", false}};
    for (const Case& c : cases) {
        m_dialogs.clear();
        // The server's list grows over both cases, so only the requests after this count belong to
        // the current one.
        const size_t requests_before = server.requests().size();
        if (c.preview_file) {
            open({write_document(html.c_str()), 80});
        } else {
            m_app->state().store.put(html);
            open({std::nullopt, 80});
        }
        pump_past_first_dialog();
        ASSERT_EQ(m_dialogs.size(), 1u) << c.label;
        // A width of 1 shows that the data: picture was decoded; a blocked picture would give 0.
        EXPECT_EQ(evaluate("document.getElementById('inline').naturalWidth"), "1") << c.label;
        const std::vector<testing::RecordedRequest> requests = server.requests();
        for (size_t i = requests_before; i < requests.size(); ++i) {
            ADD_FAILURE() << c.label << " fetched " << requests[i].target;
        }
    }
}

}  // namespace
}  // namespace tillora::shell

int main(int argc, char** argv) {
    // Runs first because the fixtures create widgets, which need an open display, and because it
    // takes GTK's own options out of argv before GoogleTest reads the rest.
    gtk_init(&argc, &argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
