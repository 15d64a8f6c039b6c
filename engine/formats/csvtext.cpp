#include "engine/formats/csvtext.h"

#include <cstring>

namespace {

// A quoted value still open after this many bytes is taken as unterminated.
constexpr size_t kMaxLogicalLine = 1 << 20;

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// First ',' or '\n' in [p, end), or end.
inline const char* FindSeparator(const char* p, const char* end) {
    while (p < end && *p != ',' && *p != '\n') ++p;
    return p;
}

}  // namespace

CsvReader::CsvReader(FILE* file, size_t bufferSize) : file_(file) {
    // The floor also keeps the size above zero: doubling 0 in Fill would never grow the buffer,
    // and a read of 0 bytes would pass for the end of the file.
    if (bufferSize < 4096) bufferSize = 4096;
    buf_.resize(bufferSize);
    scratch_.resize(bufferSize);
}

CsvReader::CsvReader(FILE* file, long long offset, size_t bufferSize) : CsvReader(file, bufferSize) {
    base_ = offset;
    started_ = true;
}

bool CsvReader::Fill() {
    if (eof_ || !file_) {
        eof_ = true;
        return false;
    }
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        base_ += static_cast<long long>(pos_);
        pos_ = 0;
    }
    if (end_ == buf_.size()) {
        buf_.resize(buf_.size() * 2);
        scratch_.resize(buf_.size());
    }
    size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
    end_ += n;
    if (n == 0) {
        eof_ = true;
        if (std::ferror(file_)) error_ = true;
    }
    return true;
}

CsvReader::Parse CsvReader::ParseLine(bool multiLine, CsvLine& line, size_t& lineEnd, bool& blank) {
    const char* base = buf_.data();
    const char* end = base + end_;
    const char* p = base + pos_;
    char* out = scratch_.data();
    line.count = line.total = 0;
    line.malformed = false;
    blank = false;
    for (;;) {
        while (p < end && IsBlank(*p)) ++p;
        if (p == end && !eof_) return kMore;
        const char* text;
        const char* textEnd;
        if (p < end && *p == '"') {
            const char* q = p + 1;
            const char* s = q;
            bool unescape = false;
            bool crossed = false;  // the value ran over a line end
            for (;;) {
                const char* hit;
                if (multiLine) {
                    // Values are short: a plain loop beats a library call per value. A CR on the
                    // way is noted for the unescaping below.
                    hit = s;
                    while (hit < end && *hit != '"') {
                        if (*hit == '\r') unescape = true;
                        if (*hit == '\n') crossed = true;
                        ++hit;
                    }
                    if (hit == end) hit = nullptr;
                } else {
                    hit = s;
                    while (hit < end && *hit != '"' && *hit != '\n') ++hit;
                    if (hit == end) hit = nullptr;
                }
                if (!hit) {
                    if (multiLine) return kMoreQuoted;
                    if (!eof_) return kMore;
                    textEnd = end;  // unterminated on the last line of the file
                    p = end;
                    line.malformed = true;
                    break;
                }
                if (*hit == '\n') {  // unterminated: the value ends with its line
                    textEnd = hit;
                    p = hit;
                    line.malformed = true;
                    break;
                }
                if (hit + 1 == end && !eof_) return multiLine ? kMoreQuoted : kMore;
                if (hit + 1 < end && hit[1] == '"') {
                    unescape = true;
                    s = hit + 2;
                    continue;
                }
                textEnd = hit;
                p = hit + 1;
                break;
            }
            if (!unescape && !multiLine) {
                for (const char* c = q; c < textEnd; ++c)
                    if (*c == '\r') {
                        unescape = true;
                        break;
                    }
            }
            if (unescape) {
                // Doubled quotes become one; CR LF inside the value becomes LF.
                char* o = out;
                for (const char* c = q; c < textEnd; ++c) {
                    if (*c == '"' && c + 1 < textEnd && c[1] == '"')
                        ++c;
                    else if (*c == '\r' && ((c + 1 < textEnd && c[1] == '\n') || c + 1 == textEnd))
                        continue;
                    *o++ = *c;
                }
                text = out;
                textEnd = o;
                out = o;
            } else {
                text = q;
            }
            // After the closing quote only blanks may come before the next comma or line end.
            if (p == end && !eof_) return kMore;
            if (p < end && *p != '\n') {
                const char* sep = FindSeparator(p, end);
                if (sep == end && !eof_) return kMore;
                const char* rest = p;
                while (rest < sep && (IsBlank(*rest) || *rest == '\r')) ++rest;
                if (rest < sep) {
                    // More text: the quote did not end the value. One that ran over line ends
                    // took the lines after it: the line is read again, the quote ending there.
                    if (crossed) return kBadQuote;
                    // On one line the text is kept, after the quoted part.
                    line.malformed = true;
                    const char* restEnd = sep;
                    while (restEnd > rest && (IsBlank(restEnd[-1]) || restEnd[-1] == '\r')) --restEnd;
                    // Into the scratch after the values before it (an unescaped value is there
                    // already, ending where the scratch is free): no more bytes than the line holds.
                    const size_t valueLength = static_cast<size_t>(textEnd - text);
                    char* start = unescape ? out - valueLength : out;
                    if (!unescape) std::memmove(start, text, valueLength);
                    char* o = start + valueLength;
                    std::memcpy(o, p, static_cast<size_t>(restEnd - p));
                    o += restEnd - p;
                    text = start;
                    textEnd = o;
                    out = o;
                }
                p = sep;
            }
        } else {
            const char* sep = FindSeparator(p, end);
            if (sep == end && !eof_) return kMore;
            text = p;
            textEnd = sep;
            p = sep;
            while (textEnd > text && (IsBlank(textEnd[-1]) || textEnd[-1] == '\r')) --textEnd;
            if (line.total == 0 && textEnd == text && (p == end || *p == '\n')) blank = true;
        }
        while (text < textEnd && IsBlank(*text)) ++text;
        while (textEnd > text && IsBlank(textEnd[-1])) --textEnd;
        if (line.count < kMaxFields) line.values[line.count++] = CsvValue{text, static_cast<int32_t>(textEnd - text)};
        ++line.total;
        if (p == end) {
            lineEnd = end_;
            return kDone;
        }
        if (*p == ',') {
            ++p;
            continue;
        }
        lineEnd = static_cast<size_t>(p - base) + 1;  // past the '\n'
        return kDone;
    }
}

int CsvReader::Next(CsvLine& line) {
    for (;;) {
        if (pos_ >= end_) {
            Fill();
            if (error_) return -1;
            if (pos_ >= end_) return 0;
        }
        if (!started_) {
            // A byte-order mark written by some spreadsheets is not part of the first value.
            while (end_ - pos_ < 3 && !eof_) Fill();
            if (end_ - pos_ >= 3 && std::memcmp(buf_.data() + pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
            started_ = true;
            continue;
        }
        char first = buf_[pos_];
        if (first == '*' || first == ';') {
            // Comment line: skipped whole, quotes and all.
            const char* lf = static_cast<const char*>(std::memchr(buf_.data() + pos_, '\n', end_ - pos_));
            if (!lf) {
                if (!eof_) {
                    Fill();
                    if (error_) return -1;
                    continue;
                }
                pos_ = end_;
                continue;
            }
            Consume(static_cast<size_t>(lf - buf_.data()) + 1);
            continue;
        }
        bool multiLine = true;
        size_t lineEnd = 0;
        bool blank = false;
        const long long startOffset = base_ + static_cast<long long>(pos_);
        for (;;) {
            Parse r = ParseLine(multiLine, line, lineEnd, blank);
            if (r == kDone) break;
            if (r == kBadQuote || (r == kMoreQuoted && (eof_ || end_ - pos_ >= kMaxLogicalLine))) {
                multiLine = false;
                continue;
            }
            Fill();
            if (error_) return -1;
        }
        const long startLine = lines_ + 1;
        Consume(lineEnd);
        if (blank) continue;
        line.lineNumber = startLine;
        line.offset = startOffset;
        return 1;
    }
}

void CsvReader::Consume(size_t to) {
    for (const char* c = buf_.data() + pos_;
         (c = static_cast<const char*>(std::memchr(c, '\n', static_cast<size_t>(buf_.data() + to - c)))) != nullptr;
         ++c)
        ++lines_;
    pos_ = to;
}

void AppendCsvQuoted(std::string& out, const char* text, size_t length) {
    out.push_back('"');
    const char* end = text + length;
    for (;;) {
        const char* q = static_cast<const char*>(std::memchr(text, '"', static_cast<size_t>(end - text)));
        if (!q) {
            out.append(text, static_cast<size_t>(end - text));
            break;
        }
        // The copied run includes the quote itself, and the push below doubles it: a"b comes out
        // as "a""b".
        out.append(text, static_cast<size_t>(q - text) + 1);
        out.push_back('"');
        text = q + 1;
    }
    out.push_back('"');
}
