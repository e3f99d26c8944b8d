/*
 * Loads each picture in the compiled-in icon folder and hands them to GTK together as the default
 * icons for windows. One unreadable picture stops the whole step before GTK is given anything, and
 * the owning wrappers release what was loaded so far.
 */
#include "shell/window_icon.h"

#include <gtk/gtk.h>

#include <stdexcept>
#include <string>

#include "shell/glib_ptr.h"

// Made by glib-compile-resources from the icons that the build renders.
extern "C" GResource* tillora_icons_get_resource(void);

namespace tillora::shell {
namespace {

constexpr const char* k_icon_folder = "/com/tillora/manager/icons/";

struct StrvFree {
    void operator()(char** texts) const { g_strfreev(texts); }
};

// Owns the list nodes and one reference to each pixbuf, so a throw in the middle of the loading
// loop leaks neither.
struct PixbufList {
    GList* list = nullptr;
    ~PixbufList() { g_list_free_full(list, g_object_unref); }
};

}  // namespace

void set_program_icon() {
    GResource* icons = tillora_icons_get_resource();
    // The names come back as a null-terminated array relative to the folder, hence the joined path
    // below.
    std::unique_ptr<char*, StrvFree> names(
        g_resource_enumerate_children(icons, k_icon_folder, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    if (!names) throw std::runtime_error("The program's icons are missing");
    PixbufList pixbufs;
    for (char** name = names.get(); *name; ++name) {
        const std::string path = std::string(k_icon_folder) + *name;
        GError* raw_error = nullptr;
        GObjectPtr<GInputStream> stream(
            g_resource_open_stream(icons, path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &raw_error));
        // Both calls can share raw_error because this one runs only when the first succeeded and
        // left it null.
        GdkPixbuf* pixbuf =
            stream ? gdk_pixbuf_new_from_stream(stream.get(), nullptr, &raw_error) : nullptr;
        GErrorPtr error(raw_error);
        if (!pixbuf)
            throw std::runtime_error(path + ": " + (error ? error->message : "unreadable"));
        // Prepending reverses the order, which does no harm because GTK picks an icon by its size.
        pixbufs.list = g_list_prepend(pixbufs.list, pixbuf);
    }
    // GTK copies the list and takes its own references, so `pixbufs` may release its own on
    // return.
    gtk_window_set_default_icon_list(pixbufs.list);
}

}  // namespace tillora::shell
