// tillora-render-icon: renders the application's drawn icon as square PNG files.
//
//   tillora-render-icon ICON.svg OUTPUT_DIR SIZE...
//
// Writes OUTPUT_DIR/<SIZE>x<SIZE>.png for every SIZE, for the window icon compiled into the
// program and the sizes installed into the desktop's icon theme. The SVG is read through
// GdkPixbuf's SVG loader (librsvg). Any failure prints a line and exits 1, which stops the build.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct PixbufUnref {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufUnref>;

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "tillora-render-icon: %s\n", text.c_str());
    std::exit(1);
}

int size_of(std::string_view text) {
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size() || size < 16 || size > 1024)
        fail("not an icon size: " + std::string(text));
    return size;
}

void render(const char* svg, int size, const std::filesystem::path& output) {
    GError* error = nullptr;
    PixbufPtr pixbuf(gdk_pixbuf_new_from_file_at_size(svg, size, size, &error));
    if (!pixbuf) fail(std::string(svg) + ": " + (error ? error->message : "cannot be read"));
    if (gdk_pixbuf_get_width(pixbuf.get()) != size || gdk_pixbuf_get_height(pixbuf.get()) != size)
        fail(std::string(svg) + " is not square");
    if (!gdk_pixbuf_save(pixbuf.get(), output.c_str(), "png", &error, nullptr))
        fail(output.string() + ": " + (error ? error->message : "cannot be written"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) fail("usage: tillora-render-icon ICON.svg OUTPUT_DIR SIZE...");
    const std::filesystem::path output_dir = argv[2];
    std::error_code error;
    std::filesystem::create_directories(output_dir, error);
    if (error) fail(output_dir.string() + ": " + error.message());
    for (int i = 3; i < argc; ++i) {
        const int size = size_of(argv[i]);
        render(argv[1], size,
               output_dir / (std::to_string(size) + "x" + std::to_string(size) + ".png"));
    }
    return 0;
}
