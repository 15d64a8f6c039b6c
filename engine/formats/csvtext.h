// CSV text as read and written: a reader that yields one logical line (one record) at a time
// with its values unquoted, and the quoting of values on output.
//
// Reading: blanks and tabs before a value are skipped; a value that begins with a double quote
// runs to its closing quote ("" inside stands for one quote, line breaks inside belong to the
// value) and the rest up to the next comma is ignored; any other value runs to the next comma.
// Values have leading and trailing blanks removed. Empty lines and lines beginning with '*' or
// ';' are skipped. Lines may be of any length; LF and CR LF line ends are both read.
//
// A quote that is not closed where its value ends is read so that no character is lost and
// no line swallows the next: a quoted value whose closing quote is followed by more text (or
// by none, the file or 1 MiB ending first) after it ran over line ends is read again with the
// quote ending at its own line end; text after a closing quote on the same line is kept as
// part of the value. Such a line is marked `malformed`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/fielddef.h"

struct CsvValue {
    const char* text;  // not terminated
    int32_t length;
};

struct CsvLine {
    int count = 0;  // values kept, at most kMaxFields
    int total = 0;  // values on the line
    CsvValue values[kMaxFields];
    bool malformed = false;  // a quote was not closed where its value ends (read as above)
    long lineNumber = 0;     // the line of the file the record begins on, from 1 (of the reading)
    long long offset = 0;    // where in the file the record begins
};

class CsvReader {
  public:
    explicit CsvReader(FILE* file, size_t bufferSize = 1 << 20);
    // A reading from `offset` of the file (where `file` stands), a line's start after the first
    // (no byte-order mark is looked for); line numbers count from there.
    CsvReader(FILE* file, long long offset, size_t bufferSize);
    // 1: `line` holds the next line (its values stay valid until the next call); 0: end of the
    // file; -1: read error.
    int Next(CsvLine& line);
    // Where the next line begins in the file, and the line ends passed so far.
    long long Offset() const { return base_ + static_cast<long long>(pos_); }
    long Lines() const { return lines_; }

  private:
    enum Parse { kDone, kMore, kMoreQuoted, kBadQuote };
    Parse ParseLine(bool multiLine, CsvLine& line, size_t& lineEnd, bool& blank);
    bool Fill();
    // Moves the read position to `to`, counting the line ends passed.
    void Consume(size_t to);

    FILE* file_;
    std::vector<char> buf_;
    std::vector<char> scratch_;  // unescaped values, as large as buf_
    size_t pos_ = 0;
    size_t end_ = 0;
    long long base_ = 0;  // the file offset of buf_[0]
    bool eof_ = false;
    bool error_ = false;
    bool started_ = false;
    long lines_ = 0;  // line ends consumed
};

// Appends the value in double quotes, a quote inside written twice.
void AppendCsvQuoted(std::string& out, const char* text, size_t length);
