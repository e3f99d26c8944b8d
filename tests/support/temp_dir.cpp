/*
 * Makes a uniquely named folder with mkdtemp, which fills in the X's in place, and deletes the
 * tree in the destructor, where errors are dropped instead of thrown.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tillora::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tillora-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace tillora::testing
