#pragma once
// The process's one turn to write a PDF. Cairo keeps one FreeType face per font file for the whole
// process, whichever font map or thread draws with it, and all of them come from one FreeType
// library; when more than ten faces are open, the thread that opens another closes one whose lock
// count it reads as zero without taking that face's lock, so a thread that is taking the face at
// that moment draws with a closed one. Reports drawn at once whose texts need many fallback fonts
// (names in mixed scripts) crashed the program that way. Every PDF canvas (pdf_canvas.h)
// therefore holds the turn from its construction until its last member is destroyed, which covers
// the page replay in cairo_show_page and the font subsetting in cairo_surface_finish: a second
// writer waits until the first canvas is gone.
//
// Any thread but the GTK main thread may take the turn; it waits as long as another report is
// being drawn, and the turn is given back on the thread that took it. A thread that holds the turn
// may take it again: a report command takes it before it gathers its rows, so that a writer that
// waits holds no pooled connection and no downloaded data, and the report's canvas then takes it
// once more.
//
// The GTK main thread never takes it: waiting there would stop the window for the length of a
// report. Its widgets (message boxes, a list's pop-up, the print dialog) draw their texts through
// the same cairo faces without the turn, so one of them drawing texts in many scripts while a
// report is written can still meet that cairo fault; the turn rules out writers against each
// other only.

#include <mutex>

#include "util/thread_role.h"

namespace tillora {

class PdfWriterTurn {
  public:
    PdfWriterTurn() TILLORA_EXCLUDES(main_thread_role);
    PdfWriterTurn(const PdfWriterTurn&) = delete;
    PdfWriterTurn& operator=(const PdfWriterTurn&) = delete;

  private:
    std::unique_lock<std::recursive_mutex> m_lock;
};

}  // namespace tillora
