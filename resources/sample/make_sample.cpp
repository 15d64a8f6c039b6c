// Writes the bundled sample database: a dBase III file of made-up customers with text,
// numbers, dates, logicals and some deleted records. The output is the same on every run (a
// fixed pseudo-random sequence and a fixed header date), so the committed file can be checked.
// With --xdb it also writes the table's XDB descriptor beside it, with two index files (LAST, a
// text key, and SINCE, a date key), so that the indexed display can be seen at once.
//
//   make-sample OUT.DBF [RECORDS] [--xdb]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/xdatabase.h"

namespace {

// Builds a whole dBase table in memory, header first and then the records, writes it in one go,
// and on request reopens it through the engine to add indexes. The field table drives the header
// and the record length, but the record loop in main repeats the order and widths by hand, so the
// two must change together. Names, amounts and gaps come from one shared generator, so adding or
// removing a draw changes the values that follow it.
struct Field {
    const char* name;
    char type;
    int length;
    int decimals;
};

// The 11 lengths add up to 137 bytes. The names SINCE and LAST are also looked up when the indexes
// are built.
const Field kFields[] = {
    {"CUSTNO", 'N', 6, 0},   {"FIRST", 'C', 12, 0}, {"LAST", 'C', 14, 0},  {"COMPANY", 'C', 24, 0},
    {"CITY", 'C', 16, 0},    {"STATE", 'C', 2, 0},  {"PHONE", 'C', 14, 0}, {"SINCE", 'D', 8, 0},
    {"BALANCE", 'N', 10, 2}, {"ACTIVE", 'L', 1, 0}, {"NOTES", 'C', 30, 0},
};

// Accented letters are single CP1252 bytes, matching the code page mark in the header, so one
// character is one byte of field width.
const char* const kFirst[] = {"Anna",  "Ben",  "Carla", "David",  "Elena",    "Frank",   "Greta",  "Hugo",
                              "Irene", "Jack", "Karin", "Liam",   "Marta",    "Nils",    "Olga",   "Paul",
                              "Rosa",  "Sam",  "Tanja", "Victor", "Andr\xE9", "Jos\xE9", "Zo\xEB", "Ren\xE9"};
// One name is split into two literals because a hex escape takes every hex digit after it: the "e"
// that follows \xF1 would otherwise become part of the number.
const char* const kLast[] = {"Adams",
                             "Baker",
                             "Clark",
                             "Dunn",
                             "Evans",
                             "Fischer",
                             "Garcia",
                             "Hughes",
                             "Ito",
                             "Jensen",
                             "Keller",
                             "Lopez",
                             "Martin",
                             "Novak",
                             "O'Brien",
                             "Patel",
                             "Quinn",
                             "Rossi",
                             "Schmidt",
                             "Turner",
                             "MacDonald",
                             "M\xFCller",
                             "Nu\xF1"
                             "ez",
                             "Wong"};
// The empty last entry leaves the company blank in about one record of 13.
const char* const kCompany[] = {"Acme Tools",
                                "Blue River Foods",
                                "Cedar Print",
                                "Delta Freight",
                                "Evergreen Farms",
                                "Fox & Sons",
                                "Granite Works",
                                "Harbor Books",
                                "Iris Florists",
                                "Juniper Labs",
                                "Keystone Bakery",
                                "Lakeside Motors",
                                ""};
const char* const kCity[] = {"Springfield", "Riverside", "Fairview", "Greenville", "Madison",    "Georgetown",
                             "Salem",       "Clinton",   "Franklin", "Ashland",    "Burlington", "Milton"};
const char* const kState[] = {"CA", "NY", "TX", "WA", "OR", "IL", "MA", "CO", "FL", "OH"};
// Repeated empty entries act as weights: 3 of the 10 picks give no note.
const char* const kNotes[] = {"",
                              "",
                              "",
                              "Prefers e-mail",
                              "Call before delivery",
                              "Pays by invoice",
                              "VIP customer",
                              "Closed on Mondays",
                              "Ask for the manager",
                              "New address pending"};

uint32_t seed = 20261222;
// A linear congruential step that relies on unsigned wrap-around at 32 bits. The low 8 bits are
// dropped because they repeat after short cycles; the result lies in 0..0xFFFFFF.
uint32_t Next() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
}
// The list's size comes from its type, so adding an entry needs no other edit but changes which
// entries are picked.
template <size_t N>
const char* Pick(const char* const (&a)[N]) {
    return a[Next() % N];
}

// Adds exactly length bytes whatever the text: longer text is cut, shorter text is filled with
// spaces on the right. This keeps every later field at its fixed offset.
void Put(std::string& rec, const std::string& text, int length) {
    std::string t = text.substr(0, static_cast<size_t>(length));
    t.resize(static_cast<size_t>(length), ' ');
    rec += t;
}

// Right-aligns instead, as numeric fields are stored: "1001" in 6 bytes becomes two spaces and the
// digits. Text that is too long loses its last digits, so the width must fit the largest value.
void PutNumber(std::string& rec, const char* text, int length) {
    std::string t = text;
    if (static_cast<int>(t.size()) < length) t.insert(0, static_cast<size_t>(length) - t.size(), ' ');
    rec += t.substr(0, static_cast<size_t>(length));
}

// The XDB descriptor and index files of the table just written, through the engine.
int WriteDescriptor(const char* path) {
    std::string p = path;
    // The engine takes directory and file name apart: "out/A.DBF" gives "out" and "A.DBF", and a
    // bare name gives ".".
    size_t slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : p.substr(0, slash);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    XDataBase db;
    if (db.OpenTable(dir.c_str(), name.c_str(), 16, 0, false, false) != 0) return 1;
    for (const char* field : {"SINCE", "LAST"}) {
        // FindField counts from 0 and is negative for an unknown name; UseIndex below is given the
        // position plus one.
        int f = db.FindField(field);
        if (f < 0 || db.BuildIndex(f, db.fields[f].sourceWidth + 1) != 0) {
            std::fprintf(stderr, "make-sample: cannot index %s\n", field);
            return 1;
        }
    }
    // The display starts on the names.
    db.UseIndex(static_cast<int16_t>(db.FindField("LAST") + 1), true);
    // A failed close also counts as failure, and becomes the program's exit code.
    return db.CloseTable(true) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool xdb = false;
    // Takes --xdb out wherever it stands, so the other arguments keep their positions. argv then
    // points into this vector, which must stay unchanged from there on.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && !std::strcmp(argv[i], "--xdb"))
            xdb = true;
        else
            args.push_back(argv[i]);
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-sample OUT.DBF [RECORDS] [--xdb]\n");
        return 2;
    }
    // Text that is not a number gives 0, and so a table with a header and no records.
    const int records = argc > 2 ? std::atoi(argv[2]) : 300;
    const int n = static_cast<int>(sizeof kFields / sizeof kFields[0]);
    // Starts at 1 for the deletion mark in front of each record; with the fields it comes to 138.
    int recordLength = 1;
    for (const Field& f : kFields) recordLength += f.length;
    // 32 bytes of file header, 32 for each field and 1 end mark: 385 for 11 fields.
    const int headerLength = 32 * n + 33;

    std::string out(32, '\0');
    out[0] = 3;
    // The year is stored as years since 1900. The date is fixed rather than read from the clock,
    // which would change the file from day to day.
    out[1] = 126;  // 2026-12-01
    out[2] = 12;
    out[3] = 1;
    uint32_t count = static_cast<uint32_t>(records);
    std::memcpy(&out[4], &count, 4);
    // Lengths are stored low byte first: 385 is 0x181, written as 81 01.
    out[8] = static_cast<char>(headerLength & 0xFF);
    out[9] = static_cast<char>(headerLength >> 8);
    out[10] = static_cast<char>(recordLength & 0xFF);
    out[11] = static_cast<char>(recordLength >> 8);
    out[29] = 0x57;  // Windows ANSI (1252)
    for (const Field& f : kFields) {
        std::string d(32, '\0');
        // The zero fill already pads the name, which may have at most 10 characters so that a zero
        // remains before the type at offset 11.
        std::memcpy(&d[0], f.name, std::strlen(f.name));
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
        out += d;
    }
    out += '\x0D';

    for (int i = 0; i < records; ++i) {
        std::string rec;
        // About one record in 17 carries the asterisk that marks it as deleted; its data is still
        // written in full.
        rec += (Next() % 17 == 0) ? '*' : ' ';
        char text[64];
        std::snprintf(text, sizeof text, "%d", 1001 + i);
        PutNumber(rec, text, 6);
        Put(rec, Pick(kFirst), 12);
        Put(rec, Pick(kLast), 14);
        Put(rec, Pick(kCompany), 24);
        Put(rec, Pick(kCity), 16);
        Put(rec, Pick(kState), 2);
        std::snprintf(text, sizeof text, "(%03u) %03u-%04u", 200 + Next() % 700, 200 + Next() % 700, Next() % 10000);
        Put(rec, Next() % 10 == 0 ? "" : text, 14);
        // About one date in 20 is left as 8 spaces, the form of an empty date.
        if (Next() % 20 == 0) {
            Put(rec, "", 8);
        } else {
            // Days stop at 28 so that every month gives a real date; years run from 1985 to 2025.
            std::snprintf(text, sizeof text, "%04u%02u%02u", 1985 + Next() % 41, 1 + Next() % 12, 1 + Next() % 28);
            Put(rec, text, 8);
        }
        // The cast comes before the subtraction because an unsigned draw below 300000 would wrap
        // to a huge number. Balances run from -3000.00 to 16999.99, which fits the 10 bytes.
        std::snprintf(text, sizeof text, "%.2f", (static_cast<int>(Next() % 2000000) - 300000) / 100.0);
        PutNumber(rec, text, 10);
        rec += (Next() % 4 == 0) ? 'F' : 'T';
        Put(rec, Pick(kNotes), 30);
        out += rec;
    }

    FILE* f = std::fopen(argv[1], "wb");
    // The close is checked as well, since buffered data may fail to reach the disk only then. It
    // also has to come before WriteDescriptor, which opens the same file again.
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "make-sample: cannot write %s\n", argv[1]);
        return 1;
    }
    return xdb ? WriteDescriptor(argv[1]) : 0;
}
