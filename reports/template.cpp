/*
 * Builds report definitions and converts them to and from blocks of "key=value" lines in a text
 * file. A definition begins as a default computed from the table and the print settings; a stored
 * block is then laid over it, so a setting missing from the block keeps its default. Reader and
 * writer share the same line loading and name matching, and so agree on what starts a block. The
 * writer handles the file as a whole: it loads the lines, cuts out the old block, appends the new
 * one and saves the complete list.
 */
#include "reports/template.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/xdatabase.h"
#include "reports/generate.h"
#include "util/csvsplit.h"
#include "util/nodelist.h"
#include "util/strings.h"
#include "util/textfile.h"

namespace {

// Goes into a newly created file. The leading semicolons matter: ReadReport skips such lines, and
// KeyValue compares from the first character, so the sample RepName line is not taken for a
// report.
const char* const kCommentBlock[] = {";RepName=TEMPLATE",
                                     ";Flags=See XPR_ constants",
                                     ";ColHdr1=Column Headings Line 1",
                                     ";ColHdr2=Column Headings Line 2",
                                     ";Orient=0 = Portrait, 1 = landscape",
                                     ";Margins=Left (ins),Right (ins),Top (ins),Bottom (ins)",
                                     ";ColsRows=Cols,Rows",
                                     ";Font=Fontname,Pointsize",
                                     ";Field=Ix,Offset,Length,Dec,Just,Totals"};

// The value after "key" when line begins with it (any case), else null.
const char* KeyValue(const char* line, const char* key) {
    size_t n = std::strlen(key);
    return strncasecmp(line, key, n) == 0 ? line + n : nullptr;
}

std::string Trimmed(const char* s) {
    std::string t = s;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    return t.substr(i);
}

// A "RepName=" line naming exactly this report (case-insensitive).
bool NamesReport(const char* line, const char* name) {
    const char* v = KeyValue(line, "RepName=");
    return v && strcasecmp(Trimmed(v).c_str(), Trimmed(name).c_str()) == 0;
}

// Splits one comma-separated value list. It keeps the pointer it was given, and Text cuts the
// fields out of that text later, so the line must outlive the object.
struct Values {
    CsvPair pairs[64];
    int count = 0;
    const char* line = nullptr;
    explicit Values(const char* v) : line(v) { count = SplitCsv(v, pairs, 64); }
    // A field that cannot be fetched gives an empty text, which Number and Real turn into 0; the
    // callers then clamp that into range.
    std::string Text(int i, int max) const {
        std::vector<char> buf(static_cast<size_t>(max) + 1, 0);
        if (CsvField(line, pairs, count, i, buf.data(), max + 1) != 0) return "";
        return buf.data();
    }
    long Number(int i) const { return std::strtol(Text(i, 63).c_str(), nullptr, 10); }
    double Real(int i) const { return std::strtod(Text(i, 63).c_str(), nullptr); }
};

// Clamps before narrowing: 70000 with limits 0 and 255 gives 255, where a direct cast to 16 bits
// would give 4464.
int16_t Clamp(long v, long lo, long hi) { return static_cast<int16_t>(std::clamp(v, lo, hi)); }

// Copies the list into strings and frees it here, so callers have no nodes to release. Each copy
// ends at the terminator or at the node's length, whichever comes first.
std::vector<std::string> LoadLines(const char* dir, const char* file, int maxLine, bool* found) {
    std::vector<std::string> lines;
    ListNode* list = nullptr;
    *found = LoadTextFile(dir, file, &list, maxLine, 0) == 0;
    for (ListNode* n = list; n; n = n->next()) lines.emplace_back(n->text(), strnlen(n->text(), n->length));
    FreeList(&list);
    return lines;
}

}  // namespace

void DefaultReport(ReportDef& def, XDataBase* db, const PrintSettings& s) {
    HWND owner = def.owner;
    def = ReportDef{};
    def.owner = owner;
    def.db = db;
    int slots = db ? ReportSlots(*db) : 0;
    int offset = 0;
    for (int i = 0; i < slots; ++i) {
        int field = 0, element = 0;
        ReportSlotField(*db, i, &field, &element);
        const FieldDef& f = db->Field(field);
        ReportColumn& c = def.columns[i];
        c.ix = static_cast<int16_t>(i);
        // Columns of lengths 10 and 8 start at 0 and 12, and the next at 22. Once the sum passes
        // 255, the remaining columns stay at offset 255.
        c.offset = static_cast<int16_t>(std::min(offset, 255));
        c.length = static_cast<int16_t>(std::min(ReportFieldLength(*db, field), 255));
        c.dec = static_cast<int16_t>(std::min<int>(f.decimals, 5));
        // The range test depends on the order of the field type constants; a type inserted between
        // these two would get 1 as well.
        c.just = (f.type >= kDateLong && f.type <= kDouble) ? 1 : 0;
        c.totals = 1;
        offset = c.offset + c.length + 2;
    }
    def.columnCount = static_cast<int16_t>(slots);
    def.flags = s.flags;
    StrCopyN(def.header1, s.header1, 127);
    StrCopyN(def.header2, s.header2, 127);
    StrCopyN(def.footer1, s.footer1, 127);
    StrCopyN(def.footer2, s.footer2, 127);
    def.orient = static_cast<int16_t>(std::clamp<int>(s.orient, 0, 1));
    def.margins[0] = s.margLeft;
    def.margins[1] = s.margRight;
    def.margins[2] = s.margTop;
    def.margins[3] = s.margBottom;
    def.cols = s.numCols;
    def.rows = s.numRows;
    StrCopyN(def.font, s.font, 63);
    def.pointsize = static_cast<int16_t>(std::clamp<int>(s.pointsize, kMinPointsize, kMaxPointsize));
    def.dateFormat = s.dateFormat;
    // The heading line is derived from def, so it comes after the columns are filled in.
    char line[kReportLine + 1];
    FormatReportLine(def, kLineHeadings, nullptr, line);
    StrCopyN(def.colHdr1, line, 255);
}

int16_t ReadReport(ReportDef& def, const char* dir, const char* file, const char* name) {
    bool found = false;
    std::vector<std::string> lines = LoadLines(dir, file, 511, &found);
    if (!found) return 1;
    if (!name || Trimmed(name).empty()) return 0;
    bool inside = false;
    bool seen[kReportColumns] = {};
    for (const std::string& text : lines) {
        const char* line = text.c_str();
        if (!*line || *line == '*' || *line == ';') continue;
        if (KeyValue(line, "RepName=")) {
            if (inside) break;
            if (NamesReport(line, name)) {
                inside = true;
                // The block has to list its own columns: zero lengths drop the default's columns
                // unless a Field= line brings them back. WriteReport matches this by leaving out
                // columns of length 0.
                for (ReportColumn& c : def.columns) c.length = 0;
                def.columnCount = 0;
            }
            continue;
        }
        if (!inside) continue;
        const char* v;
        if ((v = KeyValue(line, "Flags="))) {
            // Hexadecimal and without quotes, as WriteReport prints it.
            def.flags = static_cast<uint32_t>(std::strtoul(Trimmed(v).c_str(), nullptr, 16));
        } else if ((v = KeyValue(line, "ColHdr1="))) {
            StrCopyN(def.colHdr1, Values(v).Text(0, 255).c_str(), 255);
        } else if ((v = KeyValue(line, "ColHdr2="))) {
            StrCopyN(def.colHdr2, Values(v).Text(0, 255).c_str(), 255);
        } else if ((v = KeyValue(line, "Orient="))) {
            def.orient = Clamp(Values(v).Number(0), 0, 1);
        } else if ((v = KeyValue(line, "Margins="))) {
            Values m(v);
            // A margin missing from the line reads as 0, not as the default.
            for (int i = 0; i < 4; ++i) def.margins[i] = static_cast<float>(std::clamp(m.Real(i), 0.0, 2.0));
        } else if ((v = KeyValue(line, "ColsRows="))) {
            Values m(v);
            def.cols = Clamp(m.Number(0), kMinReportCols, kMaxReportCols);
            def.rows = Clamp(m.Number(1), kMinReportRows, kMaxReportRows);
        } else if ((v = KeyValue(line, "Font="))) {
            Values m(v);
            StrCopyN(def.font, m.Text(0, 63).c_str(), 63);
            def.pointsize = Clamp(m.Number(1), kMinPointsize, kMaxPointsize);
        } else if ((v = KeyValue(line, "Field="))) {
            Values m(v);
            // An index past the end lands on the last column, a negative or missing one on column
            // 0.
            int ix = Clamp(m.Number(0), 0, kReportColumns - 1);
            ReportColumn& c = def.columns[ix];
            c.ix = static_cast<int16_t>(ix);
            c.offset = Clamp(m.Number(1), 0, 255);
            c.length = Clamp(m.Number(2), 0, 255);
            c.dec = Clamp(m.Number(3), 0, 5);
            c.just = Clamp(m.Number(4), 0, 1);
            c.totals = Clamp(m.Number(5), 0, 1);
            c.total = 0;
            // The count is of the columns read: a slot named twice counts once.
            if (!seen[ix]) {
                seen[ix] = true;
                ++def.columnCount;
            }
        }
    }
    return 0;
}

void BuildReport(ReportDef& def, XDataBase* db, const PrintSettings& settings, const char* dir, const char* file,
                 const char* name) {
    // The defaults must come first, since reading replaces just what it finds. The read result is
    // ignored: when the file cannot be opened, the default stands.
    DefaultReport(def, db, settings);
    if (dir && file && *file && name && *name) ReadReport(def, dir, file, name);
}

int16_t WriteReport(const ReportDef& def, const char* dir, const char* file, const char* name) {
    // A line break in the name would split the RepName line and put stray text into the file, so
    // it is refused like an empty name.
    if (!name || Trimmed(name).empty() || std::strpbrk(name, "\r\n")) return -1;
    bool found = false;
    std::vector<std::string> lines = LoadLines(dir, file, 1023, &found);
    if (!found) {
        lines = {"[Tabulor Reports]", ""};
        for (const char* c : kCommentBlock) lines.push_back(c);
    }
    // The old block: the last "RepName=" line of this name up to the next report.
    int start = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (NamesReport(lines[i].c_str(), name)) start = static_cast<int>(i);
    if (start >= 0) {
        // end is exclusive. With the name at index 4 and the next report's at 13, indexes 4 to 12
        // go, including blank and comment lines between the two.
        size_t end = static_cast<size_t>(start) + 1;
        while (end < lines.size() && !KeyValue(lines[end].c_str(), "RepName=")) ++end;
        lines.erase(lines.begin() + start, lines.begin() + static_cast<long>(end));
    }
    while (lines.size() >= 2 && lines.back().empty() && lines[lines.size() - 2].empty()) lines.pop_back();
    // Trailing blank lines were just cut to at most one, so after this a single one separates the
    // new block, and repeated saves do not pile them up.
    if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
    char buf[600];
    std::snprintf(buf, sizeof buf, "RepName=%s", Trimmed(name).c_str());
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "Flags=%08x", static_cast<unsigned>(def.flags));
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "ColHdr1=\"%s\"", def.colHdr1);
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "ColHdr2=\"%s\"", def.colHdr2);
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "Orient=\"%d\"", def.orient);
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "Margins=\"%.2f\",\"%.2f\",\"%.2f\",\"%.2f\"", static_cast<double>(def.margins[0]),
                  static_cast<double>(def.margins[1]), static_cast<double>(def.margins[2]),
                  static_cast<double>(def.margins[3]));
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "ColsRows=\"%d\",\"%d\"", def.cols, def.rows);
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "Font=\"%s\",\"%d\"", def.font, def.pointsize);
    lines.emplace_back(buf);
    int slots = def.db ? ReportSlots(*def.db) : kReportColumns;
    for (int i = 0; i < slots; ++i) {
        const ReportColumn& c = def.columns[i];
        if (c.length == 0) continue;
        // The array position serves as the slot index, by which ReadReport puts the column back.
        std::snprintf(buf, sizeof buf, "Field=\"%d\",\"%d\",\"%d\",\"%d\",\"%d\",\"%d\"", i, c.offset, c.length, c.dec,
                      c.just, c.totals);
        lines.emplace_back(buf);
    }
    ListNode* list = nullptr;
    // A failed insertion returns before the file is touched, so the old file survives.
    for (const std::string& l : lines)
        if (!InsertNode(&list, nullptr, l.c_str(), 0, 1)) {
            FreeList(&list);
            return -1;
        }
    int16_t r = SaveTextFile(dir, file, list);
    FreeList(&list);
    return r == 0 ? 0 : -1;
}
