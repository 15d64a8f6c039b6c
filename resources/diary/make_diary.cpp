// make-diary DIR: writes the empty diary databases that ship with the program into DIR:
// DIARY.DBF (appointments: key, day, start time, duration, a spare flag, text) and NOTES.DBF
// (day, notes text), each with the index of its first field (DIARY.X00, NOTES.X00) and its XDB
// descriptor, written through the engine. The files of resources/diary are what this writes; a
// test checks that they stay so.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/xdatabase.h"

namespace {

struct Field {
    const char* name;
    char type;
    int length;
};

const Field kDiary[] = {
    {"KEY", 'N', 11}, {"DAY", 'D', 8}, {"START", 'C', 5}, {"DURATION", 'C', 5}, {"FLAGS", 'C', 1}, {"TEXT", 'C', 254},
};
const Field kNotes[] = {{"DAY", 'D', 8}, {"TEXT", 'C', 254}};

// An empty dBase III table with a fixed date in its header, so that the files never change.
bool WriteTable(const std::string& path, const Field* fields, int n) {
    int recordLength = 1;
    for (int i = 0; i < n; ++i) recordLength += fields[i].length;
    const int headerLength = 32 * n + 33;
    std::string out(32, '\0');
    out[0] = 3;
    out[1] = 127;  // 2027-01-01
    out[2] = 1;
    out[3] = 1;
    out[8] = static_cast<char>(headerLength & 0xFF);
    out[9] = static_cast<char>(headerLength >> 8);
    out[10] = static_cast<char>(recordLength & 0xFF);
    out[11] = static_cast<char>(recordLength >> 8);
    out[29] = 0x57;  // Windows ANSI (1252)
    for (int i = 0; i < n; ++i) {
        std::string d(32, '\0');
        std::memcpy(&d[0], fields[i].name, std::strlen(fields[i].name));
        d[11] = fields[i].type;
        d[16] = static_cast<char>(fields[i].length);
        out += d;
    }
    out += '\x0D';
    out += '\x1A';
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (f && std::fclose(f) != 0) ok = false;
    return ok;
}

// The first field's index file and the descriptor, through the engine.
bool WriteDescriptor(const std::string& dir, const char* name) {
    XDataBase db;
    if (db.OpenTable(dir.c_str(), name, 16, 0, false, false) != 0) return false;
    if (db.BuildIndex(0, db.fields[0].width) != 0) return false;
    db.UseIndex(1, true);
    return db.CloseTable(true) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-diary DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (!WriteTable(dir + "/DIARY.DBF", kDiary, 6) || !WriteTable(dir + "/NOTES.DBF", kNotes, 2)) {
        std::fprintf(stderr, "make-diary: cannot write the tables in %s\n", dir.c_str());
        return 1;
    }
    if (!WriteDescriptor(dir, "DIARY.DBF") || !WriteDescriptor(dir, "NOTES.DBF")) {
        std::fprintf(stderr, "make-diary: cannot index the tables in %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
