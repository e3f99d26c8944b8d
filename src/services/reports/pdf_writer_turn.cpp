#include "services/reports/pdf_writer_turn.h"

namespace tillora {
namespace {

// Never destroyed, so that a report still being drawn while the program exits keeps its lock.
std::recursive_mutex& writer_mutex() {
    static auto* const mutex = new std::recursive_mutex;
    return *mutex;
}

}  // namespace

PdfWriterTurn::PdfWriterTurn() : m_lock(writer_mutex()) {}

}  // namespace tillora
