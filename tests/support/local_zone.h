#pragma once
// The process's local time zone for one test, given as a POSIX TZ text ("<+05>-5" is UTC+5), so
// that "today" can be another calendar day than the machine's.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tillora::testing {

class LocalZone {
  public:
    explicit LocalZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZone() {
        if (m_old) {
            setenv("TZ", m_old->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

  private:
    std::optional<std::string> m_old;
};

}  // namespace tillora::testing
