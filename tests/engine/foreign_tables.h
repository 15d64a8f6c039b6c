// dBase files as other programs write them, built byte by byte for the tests: version bytes of
// dBase III, dBase IV and Visual FoxPro, language bytes, the Visual FoxPro back-link area,
// binary fields, memo files, the end-of-file mark, and values this program never writes itself
// (blank and starred numbers, wide numbers, dates of any year). Also the list of the real files
// of other programs kept under tests/realfiles, and a small independent record reader.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace foreign {

struct Field {
    std::string name;
    char type;
    int length;
    int decimals = 0;
    uint8_t flags = 0;  // Visual FoxPro field flags (byte 18)
};

struct Table {
    std::string name;  // file name, e.g. "odd.dbf"
    uint8_t version = 3;
    uint8_t language = 0;
    bool backLink = false;  // the 263-byte area of Visual FoxPro after the terminator
    bool eofMark = true;
    std::vector<Field> fields;
    std::vector<std::string> records;  // whole raw records, mark byte first
    std::string memoName;              // memo file beside the table, "" for none
    std::string memo;                  // its bytes
};

// The bytes of a table file.
inline std::string Bytes(const Table& t) {
    int recordLength = 1;
    for (const Field& f : t.fields) recordLength += f.length;
    const int headerLength = 32 * static_cast<int>(t.fields.size()) + 33 + (t.backLink ? 263 : 0);
    std::string out(32, '\0');
    out[0] = static_cast<char>(t.version);
    out[1] = 121;
    out[2] = 3;
    out[3] = 4;
    uint32_t n = static_cast<uint32_t>(t.records.size());
    std::memcpy(&out[4], &n, 4);
    out[8] = static_cast<char>(headerLength & 0xFF);
    out[9] = static_cast<char>(headerLength >> 8);
    out[10] = static_cast<char>(recordLength & 0xFF);
    out[11] = static_cast<char>(recordLength >> 8);
    out[29] = static_cast<char>(t.language);
    int position = 1;
    for (const Field& f : t.fields) {
        std::string d(32, '\0');
        std::memcpy(&d[0], f.name.data(), std::min<size_t>(f.name.size(), 10));
        d[11] = f.type;
        if (t.version == 0x30 || t.version == 0x31) std::memcpy(&d[12], &position, 4);
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
        d[18] = static_cast<char>(f.flags);
        out += d;
        position += f.length;
    }
    out += '\x0D';
    if (t.backLink) out += std::string(263, '\0');
    for (std::string r : t.records) {
        r.resize(static_cast<size_t>(recordLength), ' ');
        out += r;
    }
    if (t.eofMark) out += '\x1A';
    return out;
}

// Little-endian bytes of a number.
template <typename T>
inline std::string Le(T v) {
    std::string s(sizeof v, '\0');
    std::memcpy(&s[0], &v, sizeof v);
    return s;
}

inline std::string Pad(const std::string& s, size_t n) {
    std::string r = s;
    r.resize(n, ' ');
    return r;
}

// A dBase III table of values this program never writes itself.
inline Table OddNumbers() {
    Table t;
    t.name = "odd.dbf";
    t.fields = {{"NAME", 'C', 10}, {"BLANK", 'N', 8, 2}, {"STAR", 'N', 5}, {"WIDE", 'N', 20}, {"FLT", 'F', 19, 11},
                {"BORN", 'D', 8},  {"OLD", 'D', 8},      {"OK", 'L', 1},   {"INT", 'N', 6}};
    t.records = {
        " " + Pad("Alpha", 10) + "        " + "*****" + "12345678901234567890" + "3.14159265358979312" + "18700630" +
            "16530522" + "?" + "     7",
        " " + Pad("Beta", 10) + "   -1.50" + "   42" + "                   1" + "                   " + "18971023" +
            "19000212" + "Y" + "      ",
        "*" + Pad("Gamma", 10) + "  .5    " + "  1.0" + "-0000000000000000001" + "  1.00000000000E+03" + "        " +
            "20261224" + "n" + " 0012",
    };
    return t;
}

// A Visual FoxPro table with its back-link area, binary fields, null flags and a memo file.
inline Table FoxProTable() {
    Table t;
    t.name = "fox.dbf";
    t.version = 0x30;
    t.language = 0x03;  // code page 1252
    t.backLink = true;
    t.fields = {{"NAME", 'C', 10},    {"COUNT", 'I', 4}, {"PRICE", 'Y', 8}, {"STAMP", 'T', 8},
                {"RATIO", 'B', 8, 2}, {"NOTE", 'M', 4},  {"WHEN", 'D', 8},  {"_NullFlags", '0', 1, 0, 0x05}};
    double ratio = 2.5;
    int64_t price = 123450;  // 12.3450
    t.records = {
        " " + Pad("Widget", 10) + Le<int32_t>(-7) + Le<int64_t>(price) + Le<int32_t>(2461034) + Le<int32_t>(43200000) +
            Le<double>(ratio) + Le<int32_t>(8) + "20240229" + std::string(1, '\0'),
        " " + Pad("Gadget", 10) + Le<int32_t>(32) + Le<int64_t>(0) + Le<int32_t>(0) + Le<int32_t>(0) + Le<double>(0) +
            Le<int32_t>(0) + "        " + std::string(1, '\x02'),
    };
    // The memo file: next free block 9, block size 64; block 8 holds one text.
    std::string memo(512, '\0');
    uint32_t next = 9;
    memo[0] = static_cast<char>(next >> 24), memo[1] = static_cast<char>(next >> 16);
    memo[2] = static_cast<char>(next >> 8), memo[3] = static_cast<char>(next);
    memo[6] = 0, memo[7] = 64;
    std::string block(8, '\0');
    block[3] = 1;  // text
    std::string text = "A note typed in another program.";
    block[7] = static_cast<char>(text.size());
    block += text;
    block.resize(64, '\0');
    memo += block;
    t.memoName = "fox.FPT";
    t.memo = memo;
    return t;
}

// A dBase IV table with a memo field in a .DBT file.
inline Table DbaseFourMemo() {
    Table t;
    t.name = "four.dbf";
    t.version = 0x8B;
    t.language = 0x57;
    t.fields = {{"TITLE", 'C', 12}, {"BODY", 'M', 10}, {"PAGES", 'N', 5}};
    t.records = {" " + Pad("First", 12) + "         1" + "  120", " " + Pad("Second", 12) + "          " + "     "};
    std::string memo(512, '\0');
    uint32_t next = 2;
    std::memcpy(&memo[0], &next, 4);
    memo[20] = 0, memo[21] = 2;  // block length 512
    std::string block = std::string("\xFF\xFF\x08\x00", 4) + Le<uint32_t>(8 + 11) + "Hello memo.";
    block.resize(512, '\0');
    memo += block;
    t.memoName = "four.dbt";
    t.memo = memo;
    return t;
}

// A table in code page 1251 (language byte 0xC9) with Cyrillic names.
inline Table Cyrillic() {
    Table t;
    t.name = "cyr.dbf";
    t.language = 0xC9;
    t.fields = {{"NAME", 'C', 12}, {"CODE", 'N', 4}};
    // "НИИ Физики" and "Привет" in code page 1251.
    t.records = {" " + Pad("\xCD\xC8\xC8 \xD4\xE8\xE7\xE8\xEA\xE8", 12) + "   1",
                 " " + Pad("\xCF\xF0\xE8\xE2\xE5\xF2", 12) + "   2"};
    t.eofMark = false;
    return t;
}

// Every generated table.
inline std::vector<Table> Generated() { return {OddNumbers(), FoxProTable(), DbaseFourMemo(), Cyrillic()}; }

// The real files of other programs kept for the tests, as paths relative to the folder.
inline std::vector<std::string> RealFiles(const std::string& folder) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".dbf") out.push_back(std::filesystem::relative(e.path(), folder).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// An independent reading of a dBase file's layout: header values and field places.
struct Layout {
    uint8_t version = 0;
    uint32_t records = 0;
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    struct F {
        std::string name;
        char type;
        int position;
        int length;
        int decimals;
    };
    std::vector<F> fields;
    bool ok = false;

    std::string Record(const std::string& file, uint32_t r) const {
        size_t at = headerLength + static_cast<size_t>(r) * recordLength;
        return at + recordLength <= file.size() ? file.substr(at, recordLength) : std::string();
    }
    std::string Value(const std::string& file, uint32_t r, size_t field) const {
        std::string rec = Record(file, r);
        return rec.empty()
                   ? rec
                   : rec.substr(static_cast<size_t>(fields[field].position), static_cast<size_t>(fields[field].length));
    }
    int Find(const std::string& name) const {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == name) return static_cast<int>(i);
        return -1;
    }
};

inline Layout ReadLayout(const std::string& bytes) {
    Layout l;
    if (bytes.size() < 33) return l;
    l.version = static_cast<uint8_t>(bytes[0]);
    std::memcpy(&l.records, &bytes[4], 4);
    std::memcpy(&l.headerLength, &bytes[8], 2);
    std::memcpy(&l.recordLength, &bytes[10], 2);
    int position = 1;
    for (size_t at = 32; at + 32 <= l.headerLength && at < bytes.size() && bytes[at] != '\x0D'; at += 32) {
        Layout::F f;
        f.name = std::string(bytes.c_str() + at, strnlen(bytes.c_str() + at, 11));
        f.type = bytes[at + 11];
        f.length = static_cast<uint8_t>(bytes[at + 16]);
        f.decimals = static_cast<uint8_t>(bytes[at + 17]);
        f.position = position;
        position += f.length;
        l.fields.push_back(f);
    }
    l.ok = position == l.recordLength;
    return l;
}

}  // namespace foreign
