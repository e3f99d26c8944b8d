#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.

#include <filesystem>

namespace tillora::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

}  // namespace tillora::testing
