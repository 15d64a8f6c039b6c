// The open file handle a long loop holds on a table's dBase file: where the engine last left
// it and the block of records read ahead, so that a walk through the file does not pay a seek
// (or a system call) per record. Opened and closed by DbfFile::OpenHandle and CloseHandle
// (engine/formats/dbffile.h); the table's reads and writes take one (XDataBase::Navigate,
// WriteRecord).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct TableHandle {
    FILE* file = nullptr;
    long pos = -1;
    // After a read that jumped (records in an index's order): where that record ended, -1
    // otherwise. Jumps read the one record straight from the file; a read that goes on from
    // there takes the buffered stream again.
    long next = -1;
    // Reads through the handle fill the raw record only and leave the working record as it
    // was: for a loop that works from the stored bytes and converts (RawToWorking) only the
    // records it needs in working form.
    bool rawOnly = false;
    // Records read in file order come from a block read ahead at once (one system call for
    // many records): the file's bytes from blockStart, blockBytes of them. The block starts
    // small after a jump and doubles with each refill in a row, so that index order (short
    // runs of neighbours) reads little more than it needs and a walk in file order reads
    // large blocks. A read serves from the block only when it goes on from this handle's
    // last read (pos), which every write through the handle resets.
    std::vector<uint8_t> block;
    long blockStart = -1;
    size_t blockBytes = 0;
    size_t blockWant = 0;
};
