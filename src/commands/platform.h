#pragma once
// What commands need of the desktop: native file dialogs and opening things with the user's
// default programs. The desktop shell gives the GTK implementation; programs without a desktop
// (the test host, unit tests) give a scripted one or none.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tillora {

struct FileFilter {
    std::string name;                     // "CSV"
    std::vector<std::string> extensions;  // {"csv"}, without the dot
};

struct FileDialogOptions {
    std::string title;
    std::string proposed_name;  // save dialogs only; empty for none
    std::vector<FileFilter> filters;
};

// A document for the print-preview window.
struct PrintPreview {
    // The written preview file; none when it could not be written, and the window shows the
    // embedded print page, which takes the document from the print store.
    std::optional<std::filesystem::path> file;
    // The roll width the document asks for (80 mm receipts); none for the printer's default paper.
    std::optional<double> paper_width_mm;
};

// Callable from any thread. The dialogs block the caller until the user closes them, so a
// command calls them from its worker thread, never from the main thread's synchronous commands.
class PlatformServices {
  public:
    virtual ~PlatformServices() = default;

    // The chosen path, or nullopt when the user cancelled.
    virtual std::optional<std::filesystem::path> save_file(const FileDialogOptions& options) = 0;
    virtual std::optional<std::filesystem::path> open_file(const FileDialogOptions& options) = 0;

    // Opens an address (http, https, mailto, tel) or a file or folder with its default program.
    // Throws CommandError with the system's text when nothing could open it.
    virtual void open_url(std::string_view url) = 0;
    virtual void open_path(const std::filesystem::path& path) = 0;

    // The LAN addresses whose network the server search probes: the machine's own
    // (get_local_ips) unless a test program keeps the search on loopback.
    virtual std::vector<std::string> local_ips();
    // The port the server search probes: the LAN server's own unless a test program moves it.
    virtual int lan_scan_port();

    // The language the pages are shown in, as a BCP 47 tag ("de-DE"). The web view draws its
    // date fields in the order of its own languages, not the page's, so the desktop hands it the
    // page's; elsewhere there is nothing to follow it.
    virtual void use_page_language(const std::string& tag);

    // Closes the print-preview window; true when one was open.
    virtual bool close_print_preview() = 0;
    // Opens the print-preview window on the document, which prints itself once. Throws
    // CommandError with the system's text when the window cannot be built.
    virtual void open_print_preview(const PrintPreview& preview) = 0;
};

// For a program without a desktop: every dialog is cancelled, opening anything fails, and a
// print preview is shown to nobody (its document stays where print_html put it).
PlatformServices& headless_platform();

}  // namespace tillora
