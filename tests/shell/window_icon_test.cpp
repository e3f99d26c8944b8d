// The icon compiled into the program: each rendered size, with a see-through corner (the tile's
// rounded edge) and an opaque middle, so a failed or empty rendering shows here.

#include "shell/window_icon.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <set>

namespace tillora::shell {
namespace {

int alpha_at(GdkPixbuf* pixbuf, int x, int y) {
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    return pixels[y * gdk_pixbuf_get_rowstride(pixbuf) + x * gdk_pixbuf_get_n_channels(pixbuf) + 3];
}

TEST(WindowIcon, EveryWindowGetsTheDrawnIconAtEachRenderedSize) {
    set_program_icon();
    GList* icons = gtk_window_get_default_icon_list();
    std::set<int> sizes;
    for (GList* each = icons; each; each = each->next) {
        auto* pixbuf = GDK_PIXBUF(each->data);
        const int size = gdk_pixbuf_get_width(pixbuf);
        sizes.insert(size);
        EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), size);
        ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf)) << size;
        EXPECT_EQ(alpha_at(pixbuf, 0, 0), 0) << size;
        EXPECT_EQ(alpha_at(pixbuf, size / 2, size / 2), 255) << size;
    }
    g_list_free(icons);
    EXPECT_EQ(sizes, (std::set<int>{32, 48, 128, 256}));
}

}  // namespace
}  // namespace tillora::shell
