// The dBase header's date of last update (bytes 1 to 3: years since 1900, month, day), which
// every write that changes a table sets to today. Tests take the day before the write and
// look again after it, so that a write across midnight passes too.
#pragma once

#include <ctime>
#include <string>

namespace dbfdate {

// Today's local date as the header stores it.
inline std::string Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::string{static_cast<char>(local.tm_year), static_cast<char>(local.tm_mon + 1),
                       static_cast<char>(local.tm_mday)};
}

// The header date of a file's bytes ("" when too short).
inline std::string Of(const std::string& bytes) { return bytes.size() >= 4 ? bytes.substr(1, 3) : ""; }

// `bytes` with its header date replaced.
inline std::string With(std::string bytes, const std::string& date) {
    if (bytes.size() >= 4) bytes.replace(1, 3, date);
    return bytes;
}

// Made before a write: whether a file's header carries the day of the write.
class Day {
  public:
    Day() : before_(Today()) {}
    bool Stamped(const std::string& bytes) const {
        const std::string d = Of(bytes);
        return d == before_ || d == Today();
    }
    // Whether `bytes` are `expected` but for a header date of the write's day.
    bool SameButStamped(const std::string& bytes, const std::string& expected) const {
        return Stamped(bytes) && bytes == With(expected, Of(bytes));
    }

  private:
    std::string before_;
};

}  // namespace dbfdate
