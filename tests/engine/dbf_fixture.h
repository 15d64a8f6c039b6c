// Small dBase files written byte by byte for the engine tests, temporary directories, and a
// recorder for message boxes.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win.h"
#include "tempdir.h"

namespace fixture {

struct Field {
    std::string name;
    char type;
    int length;
    int decimals = 0;
};

// Rows hold the raw text of each field (padded or cut to the field length); a row whose
// first string is "*" as `deleted` is marked deleted.
struct Row {
    std::vector<std::string> values;
    bool deleted = false;
};

// The bytes of a dBase III file with these fields and rows. `headerCount` < 0 writes the true
// count. `languageByte` goes to header byte 29.
inline std::string DbfBytes(const std::vector<Field>& fields, const std::vector<Row>& rows, int headerCount = -1,
                            unsigned char version = 3, unsigned char languageByte = 0) {
    std::string out(32, '\0');
    int recordLength = 1;
    for (const Field& f : fields) recordLength += f.length;
    int headerLength = 32 * static_cast<int>(fields.size()) + 33;
    uint32_t count = headerCount < 0 ? static_cast<uint32_t>(rows.size()) : static_cast<uint32_t>(headerCount);
    out[0] = static_cast<char>(version);
    out[1] = 99;
    out[2] = 1;
    out[3] = 2;
    std::memcpy(&out[4], &count, 4);
    out[8] = static_cast<char>(headerLength & 0xFF);
    out[9] = static_cast<char>(headerLength >> 8);
    out[10] = static_cast<char>(recordLength & 0xFF);
    out[11] = static_cast<char>(recordLength >> 8);
    out[29] = static_cast<char>(languageByte);
    for (const Field& f : fields) {
        std::string d(32, '\0');
        std::memcpy(&d[0], f.name.data(), std::min<size_t>(f.name.size(), 10));
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
        out += d;
    }
    out += '\x0D';
    for (const Row& r : rows) {
        out += r.deleted ? '*' : ' ';
        for (size_t i = 0; i < fields.size(); ++i) {
            std::string v = i < r.values.size() ? r.values[i] : "";
            v.resize(fields[i].length, ' ');
            out += v;
        }
    }
    return out;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string ReadFile(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// A fresh directory for one test, removed with everything in it.
using TempDir = ::TempDir;

// Records every message box and answers with `answer` (IDYES, IDNO, ...) while alive.
class BoxRecorder {
  public:
    explicit BoxRecorder(int answer = IDOK) : answer_(answer) {
        platform::SetMessageBoxResponder([this](const platform::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer_ == IDOK ? platform::DefaultMessageBoxAnswer(r.type) : answer_;
        });
    }
    ~BoxRecorder() { platform::SetMessageBoxResponder(nullptr); }
    void answer(int a) { answer_ = a; }
    std::vector<platform::MessageBoxRequest> boxes;
    // Text of the last box, "" when none.
    std::string last() const { return boxes.empty() ? "" : boxes.back().text; }

  private:
    int answer_;
};

}  // namespace fixture
