#pragma once
// The HTML of the next print job, waiting for the print page to take it. Any thread; the mutex is
// held only to move one document in or out.

#include <optional>
#include <string>

#include "util/mutex.h"

namespace tillora {

class PrintStore {
  public:
    // Stores a document, replacing one that is still waiting.
    void put(std::string html) {
        MutexLock lock(m_mutex);
        m_document = std::move(html);
    }

    // Moves the document out, leaving the store empty.
    std::optional<std::string> take() {
        MutexLock lock(m_mutex);
        std::optional<std::string> document = std::move(m_document);
        m_document.reset();
        return document;
    }

  private:
    Mutex m_mutex;
    std::optional<std::string> m_document TILLORA_GUARDED_BY(m_mutex);
};

}  // namespace tillora
