// A run of appends in one operation (an import): the working records given are held and
// written a window at a time. Per window the table's lock is taken once, the file's identity
// and record count are checked once, the window's records go into the file in one write, then
// the header counts them, then the keys of every index and the XDB descriptor's next number
// follow, all under that one hold. The bytes written are those single appends would write,
// record by record; other programs wait at most one window's time, and never see a header
// counting records that are not yet in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/xdatabase.h"

// A window ends after this many records or this many bytes of dBase records, whichever comes
// first.
constexpr int32_t kAppendWindowRecords = 4096;
constexpr size_t kAppendWindowBytes = 4u << 20;

class AppendRun {
  public:
    // Appends to `db` through `handle` (the table's dBase file open for update; a dBase table
    // without one, or one whose appends carry into related tables, or a view of duplicates, is
    // appended to record by record as WriteRecord does). `window` bounds the records per window
    // (0 for kAppendWindowRecords).
    AppendRun(XDataBase& db, TableHandle* handle, int32_t window = 0);
    ~AppendRun();
    AppendRun(const AppendRun&) = delete;
    AppendRun& operator=(const AppendRun&) = delete;

    // Appends the working record as WriteRecord(kWriteAppend) does: at once when appended
    // record by record, else held until its window is written. 0; -1 refused; or the message
    // code of a write that failed (already shown), also one of an earlier record of the window
    // written now: the table then counts exactly the records that reached the file.
    int16_t Append();
    // Writes the records still held (before the run ends, also after a stop). 0 or as Append.
    int16_t Finish();

  private:
    int16_t WriteWindow();
    int16_t WriteOneByOne();

    XDataBase& db_;
    TableHandle* handle_;
    bool batched_ = false;
    int32_t window_ = kAppendWindowRecords;
    int32_t held_ = 0;
    std::vector<uint8_t> work_;  // the working records held, db.recordLength bytes each
    std::vector<char> marks_;    // and whether each goes in with the deleted mark
    std::vector<bool> blanks_;   // and its blank numbers (XDataBase::workBlank), per field
    void RestoreBlanks(int32_t k);
    std::vector<uint8_t> raws_;  // the window's dBase records as they are written
};
