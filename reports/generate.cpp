/*
 * Turns a table and a report definition into finished pages, either in a text file or on a
 * printer. PrintReport drives the work: it starts the output, lets Layout fix the page size, then
 * formats each record into one text line and passes it through the page checks. Slots map report
 * columns to table fields, with one slot per array element. The page number, line count, size and
 * column totals live in the ReportDef, so the formatting functions and the run share them. The
 * order is start, Layout, lines, Finish, and the run's destructor clears up whatever an early
 * return leaves behind.
 */
#include "reports/generate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/reporter.h"
#include "engine/xdatabase.h"
#include "reports/printjob.h"
#include "reports/template.h"
#include "util/dates.h"
#include "util/strings.h"

// A field with zero elements still takes one slot, so fields with 0, 3 and 1 elements give 5
// slots. The loop stops once the column limit is reached, and the final min cuts an array that
// runs past it.
int ReportSlots(const XDataBase& db) {
    int n = 0;
    for (int i = 0; i < db.FieldCount() && n < kReportColumns; ++i) n += std::max<int>(1, db.Field(i).elements);
    return std::min(n, kReportColumns);
}

// Finds the field whose run of slots covers the given one. With element counts 0, 3 and 1, slot 3
// is field 1, element 2, and slot 4 is field 2, element 0. A slot past the last field returns
// false and leaves both outputs untouched.
bool ReportSlotField(const XDataBase& db, int slot, int* field, int* element) {
    int n = 0;
    for (int i = 0; i < db.FieldCount(); ++i) {
        int e = std::max<int>(1, db.Field(i).elements);
        if (slot < n + e) {
            *field = i;
            *element = slot - n;
            return slot < kReportColumns;
        }
        n += e;
    }
    return false;
}

int ReportFieldLength(const XDataBase& db, int field) {
    const FieldDef& f = db.Field(field);
    int n = f.sourceWidth ? f.sourceWidth : f.width;
    // A date is read from four bytes but prints as up to ten characters, as in 12/31/1999, so the
    // stored width alone could be too narrow.
    if (f.type == kDateLong) n = std::max(n, 10);
    return n;
}

namespace {

// The text of one column of a record (at most the column's length and the buffer).
int ColumnText(ReportDef& def, const ReportColumn& c, int field, int element, ReportLineMode mode,
               const uint8_t* record, bool addTotals, char* out, size_t size) {
    XDataBase& db = *def.db;
    const FieldDef& f = db.Field(field);
    int w = c.length;
    bool right = c.just == 1;
    int dec = std::clamp<int>(c.dec, 0, 5);
    out[0] = 0;
    int n = 0;
    if (mode == kLineHeadings) {
        n = right ? std::snprintf(out, size, "%*s", w, f.name) : std::snprintf(out, size, "%s", f.name);
    } else if (mode == kLineTotals) {
        // Relies on the numeric types standing next to each other in the type enum, from kShortInt
        // to kDouble. A new type placed between them would be totalled too.
        bool numeric = f.type >= kShortInt && f.type <= kDouble;
        if (!numeric || c.totals != 1) return 0;
        if (IsRealType(f.type))
            n = right ? std::snprintf(out, size, "%*.*f", w, dec, c.total)
                      : std::snprintf(out, size, "%.*f", dec, c.total);
        else
            n = right ? std::snprintf(out, size, "%*.0f", w, c.total) : std::snprintf(out, size, "%.0f", c.total);
    } else {
        // Array elements follow one another, each f.width bytes long: element 2 of a field at
        // offset 10 with width 4 starts at 18. The values are copied out with memcpy because a
        // field may start at an unaligned address.
        const uint8_t* p = record + f.offset + element * f.width;
        double value = 0;
        bool numeric = true;
        switch (f.type) {
            case kShortInt: {
                int16_t v;
                std::memcpy(&v, p, 2);
                value = v;
                n = right ? std::snprintf(out, size, "%*d", w, v) : std::snprintf(out, size, "%d", v);
                break;
            }
            case kUShortInt: {
                uint16_t v;
                std::memcpy(&v, p, 2);
                value = v;
                n = right ? std::snprintf(out, size, "%*d", w, v) : std::snprintf(out, size, "%d", v);
                break;
            }
            case kLongInt: {
                int32_t v;
                std::memcpy(&v, p, 4);
                value = v;
                n = right ? std::snprintf(out, size, "%*ld", w, static_cast<long>(v))
                          : std::snprintf(out, size, "%ld", static_cast<long>(v));
                break;
            }
            case kFloat: {
                float v;
                std::memcpy(&v, p, 4);
                value = v;
                n = right ? std::snprintf(out, size, "%*.*f", w, dec, value)
                          : std::snprintf(out, size, "%.*f", dec, value);
                break;
            }
            case kDouble: {
                std::memcpy(&value, p, 8);
                n = right ? std::snprintf(out, size, "%*.*f", w, dec, value)
                          : std::snprintf(out, size, "%.*f", dec, value);
                break;
            }
            case kDateLong: {
                numeric = false;
                int32_t d;
                std::memcpy(&d, p, 4);
                char date[64] = {};
                // The day is in the low byte, the month in the next and the year in the upper 16
                // bits: 0x07CF0C1F is 31 December 1999. Zero, or a day or month out of range,
                // leaves the date text empty, so the column prints blank.
                int day = d & 0xFF, month = (d >> 8) & 0xFF, year = (d >> 16) & 0xFFFF;
                // As the date routine writes it (day, two-digit month, full year), for any year
                // the table holds.
                if (d != 0 && day >= 1 && day <= 31 && month >= 1 && month <= 12) {
                    int order = std::clamp<int>(def.dateFormat, 0, 2);
                    if (order == kOrderDMY)
                        std::snprintf(date, sizeof date, "%d/%02d/%d", day, month, year);
                    else if (order == kOrderMDY)
                        std::snprintf(date, sizeof date, "%02d/%d/%d", month, day, year);
                    else
                        std::snprintf(date, sizeof date, "%d/%02d/%d", year, month, day);
                }
                n = right ? std::snprintf(out, size, "%*s", w, date) : std::snprintf(out, size, "%s", date);
                break;
            }
            default: {
                numeric = false;
                std::string text;
                // MemoText is given no record, so it is asked only when the record is the table's
                // own work buffer. The text is cut at the first line break because a record has
                // just one printed line.
                if (f.storage == kStoredMemo && record == db.Work()) {
                    text = db.MemoText(field);
                    size_t cut = text.find_first_of("\r\n");
                    if (cut != std::string::npos) text.resize(cut);
                } else if (f.type == kCharacter && f.width == 1) {
                    if (p[0]) text.assign(1, static_cast<char>(p[0]));
                } else {
                    // A value that fills the whole field has no closing zero, so the length is
                    // bounded by the field width.
                    text.assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), f.width));
                }
                n = right ? std::snprintf(out, size, "%*s", w, text.c_str())
                          : std::snprintf(out, size, "%s", text.c_str());
                break;
            }
        }
        // The sum takes the full value, not the printed one: 1.25 shown with no decimals still
        // adds 1.25. The column is const here, so the cast is what lets the total be kept in the
        // definition. Dates and texts are left out.
        if (numeric && addTotals && c.totals == 1) const_cast<ReportColumn&>(c).total += value;
    }
    // snprintf returns the length it wanted, which can exceed the buffer, so n is bounded before
    // it is used as an index.
    n = std::clamp<int>(n, 0, static_cast<int>(size) - 1);
    if (n > w) n = w;  // a text is never longer than its column
    out[n] = 0;
    return n;
}

void TrimEnd(char* s) {
    size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == ' ') --n;
    s[n] = 0;
}

// A column count of zero or less means the width is not set yet, and the widest line is used.
int LineWidth(const ReportDef& def) { return def.cols > 0 ? std::min<int>(def.cols, kMaxReportCols) : kMaxReportCols; }

}  // namespace

// Builds the line on a field of blanks and copies each column to its offset, so a later column
// overwrites an earlier one where they overlap. The buffer needs kReportLine + 1 bytes. Without a
// table the result is an empty line.
void FormatReportLine(ReportDef& def, ReportLineMode mode, const uint8_t* record, char* out, bool addTotals) {
    std::memset(out, ' ', kReportLine);
    out[kReportLine] = 0;
    if (def.db) {
        // The automatic heading line is kept whole; output cuts it to the page.
        int width = mode == kLineHeadings ? kMaxReportCols : LineWidth(def);
        // A null record means the table's current one. Headings and totals do not read it.
        if (!record) record = def.db->Work();
        int slots = ReportSlots(*def.db);
        char text[kReportLine + 64];
        for (int i = 0; i < slots; ++i) {
            ReportColumn& c = def.columns[i];
            // A column with no length is left out of the report, and its total is not added up
            // either.
            if (c.length <= 0) continue;
            int field = 0, element = 0;
            if (!ReportSlotField(*def.db, i, &field, &element)) continue;
            int n = ColumnText(def, c, field, element, mode, record, addTotals, text, sizeof text);
            for (int k = 0; k < n && c.offset + k < width; ++k) out[c.offset + k] = text[k];
        }
        out[width] = 0;
    }
    TrimEnd(out);
}

// Fills the line from the right: page, then time, then date, with two blanks between them. With 80
// columns, "Page   1" starts at 72, "9:05" at 66 and a 12-character date at 52. The title goes in
// first, so a long one is overwritten by the date and not the other way round.
void ReportTitleLine(const ReportDef& def, char* out) {
    int cols = LineWidth(def);
    std::memset(out, ' ', cols);
    out[cols] = 0;
    auto put = [&](int at, const char* s) {
        for (int k = 0; s[k] && at + k < cols; ++k)
            if (at + k >= 0) out[at + k] = s[k];
    };
    put(0, def.title);
    char page[32], time[32], date[96];
    std::snprintf(page, sizeof page, "Page %3d", def.page);
    int p = std::max(2, cols - static_cast<int>(std::strlen(page)));
    int16_t h = 0, m = 0, s = 0, hs = 0;
    TimeNow(&h, &m, &s, &hs);
    std::snprintf(time, sizeof time, "%d:%02d", h, m);
    int t = std::max(2, p - static_cast<int>(std::strlen(time)) - 2);
    char d[80] = {};
    FormatDate(Today(), kOrderMDY, 1, 1, 3, 2, " ", " ", ", ", d);
    // The two leading blanks clear the end of a long title. They are why the date is placed at at
    // - 2, and the lower limit of 2 on its position keeps that from going below zero.
    std::snprintf(date, sizeof date, "  %s", d);
    int at = std::max(2, t - static_cast<int>(std::strlen(d)) - 2);
    put(at - 2, date);
    put(t, time);
    put(p, page);
    TrimEnd(out);
}

// Left wins if both side flags are set, and with neither the text is centred: 11 characters in 80
// columns start at 34. Text longer than the page is cut. The result ends with the text and is not
// padded on the right.
void PlaceReportText(const char* text, uint32_t flags, bool footer, int cols, char* out) {
    cols = std::clamp(cols, 1, kMaxReportCols);
    int n = std::min<int>(static_cast<int>(std::strlen(text)), cols);
    uint32_t left = footer ? XPR_FTR_LEFT : XPR_HDR_LEFT, right = footer ? XPR_FTR_RIGHT : XPR_HDR_RIGHT;
    int at;
    if (flags & left)
        at = 0;
    else if (flags & right)
        at = cols - n;
    else
        at = (cols - n) / 2;
    at = std::max(0, at);
    std::memset(out, ' ', at);
    std::memcpy(out + at, text, n);
    out[at + n] = 0;
}

// Output recognises a rule by its leading underscore, so the character must match there.
void ReportRule(int cols, char* out) {
    cols = std::clamp(cols, 1, kMaxReportCols);
    std::memset(out, '_', cols);
    out[cols] = 0;
}

namespace {

// One run: the output (a text file written beside its name, or a print job) and the pages.
class ReportRun {
  public:
    // Only a reference is held, so the definition must outlive the run. The page state is written
    // straight into it.
    explicit ReportRun(ReportDef& def) : def_(def) {}
    // Covers the early returns and failures. After a successful Finish all three members are
    // already cleared and nothing happens here.
    ~ReportRun() {
        if (file_) std::fclose(file_);
        if (!temp_.empty()) ::unlink(temp_.c_str());
        if (font_) DeleteObject(font_);
    }

    // Writes to a temporary file in the target's own directory, so that Finish can rename it
    // within one file system. An existing report stays as it is until then.
    bool StartFile() {
        target_ = def_.outputFile;
        size_t slash = target_.find_last_of('/');
        // "out.txt" gives ".", "/out.txt" gives "/" and "/a/b/out.txt" gives "/a/b".
        std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target_.substr(0, slash));
        std::string tmpl = dir + "/.tabulor-report-XXXXXX";
        int fd = ::mkstemp(tmpl.data());
        if (fd < 0) return false;
        // Set before fdopen is tried, so the destructor removes the file if that fails.
        temp_ = tmpl;
        file_ = ::fdopen(fd, "w");
        if (!file_) {
            ::close(fd);
            return false;
        }
        // A file has no device to measure, so an unset size gets a default here. Layout then
        // brings it into the permitted range.
        if (def_.cols == 0) def_.cols = 255;
        if (def_.rows == 0) def_.rows = 75;
        return true;
    }

    bool StartPrinter(HWND owner, const char* caption) {
        def_.job = StartPrintJob(owner, caption, 1, def_.orient);
        if (!def_.job) return false;
        HDC dc = def_.job->dc;
        POINT offset{}, size{};
        if (Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset) <= 0 ||
            Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size) <= 0) {
            // The abort is requested before the job is ended, the same order Finish uses for a
            // stopped report.
            RequestPrintAbort();
            EndPrintJob(def_.job);
            def_.job = nullptr;
            return false;
        }
        int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
        // A negative height asks for the character height without the internal leading. 10 points
        // at 300 dots per inch give 42 pixels.
        font_ = CreateFontA(-MulDiv(def_.pointsize, dpiY, 72), 0, 0, 0, 500, 0, 0, 0, DEFAULT_CHARSET,
                            OUT_DEVICE_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, def_.font);
        SelectObject(dc, font_);
        SetBkMode(dc, TRANSPARENT);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        // The sizes are divisors below, so they must be at least 1.
        def_.charWidth = std::max<int>(1, tm.tmAveCharWidth);
        def_.charHeight = std::max<int>(1, tm.tmHeight);
        auto r = [](double x) { return static_cast<int>(std::floor(x + 0.5)); };
        const float* m = def_.margins;
        // Paper 2550 dots wide at 300 per inch, with half-inch margins and characters 25 dots
        // wide, gives (2550 - 300) / 25 = 90 columns. The clamp keeps the result within 16 bits.
        def_.cols = static_cast<int16_t>(std::clamp((size.x - r((m[0] + m[1]) * dpiX)) / def_.charWidth, -1, 32767));
        def_.rows = static_cast<int16_t>(std::clamp((size.y - r((m[2] + m[3]) * dpiY)) / def_.charHeight, -1, 32767));
        // Margins count from the paper's edge but drawing starts at the printable area, so its
        // offset is taken off: a margin of 150 dots with an offset of 50 starts at 100.
        def_.left = r(dpiX * m[0]) - offset.x;
        def_.top = r(dpiY * m[2]) - offset.y;
        return true;
    }

    // Run once, after the start and before the first line. It takes the footer's rows off the
    // page, one for the rule and one for each footer text in use, so 66 rows with two footers
    // leave 63 for the rest.
    void Layout() {
        def_.cols = static_cast<int16_t>(std::clamp<int>(def_.cols, kMinReportCols, kMaxReportCols));
        def_.rows = static_cast<int16_t>(std::clamp<int>(def_.rows, kMinReportRows, kMaxReportRows));
        if ((def_.flags & XPR_FOOTERS) && (def_.footer1[0] || def_.footer2[0])) {
            def_.rows -= 1;
            if (def_.footer1[0]) def_.rows -= 1;
            if (def_.footer2[0]) def_.rows -= 1;
        }
    }

    void Output(const char* line) {
        char buf[kReportLine + 1];
        StrCopyN(buf, line, def_.cols);
        int n = static_cast<int>(std::strlen(buf));
        while (n > 0 && buf[n - 1] == ' ') buf[--n] = 0;
        if (file_) {
            // A failed write only sets the flag. The run goes on, and Finish then refuses to give
            // the file its name.
            if (std::fwrite(buf, 1, n, file_) != static_cast<size_t>(n) || std::fputc('\n', file_) == EOF)
                failed_ = true;
        } else if (def_.job) {
            int y = def_.top + def_.lineCount * def_.charHeight;
            if (buf[0] == '_') y = def_.top + (def_.lineCount - 1) * def_.charHeight + def_.charHeight / 2;
            if (n > 0) TextOutA(def_.job->dc, def_.left, y, buf, n);
        }
        // Blank lines count too, since the print position and the page checks both depend on this
        // number.
        ++def_.lineCount;
    }

    void Rule() {
        char r[kReportLine + 1];
        ReportRule(def_.cols, r);
        Output(r);
    }

    // The headings go through Output and so use up rows of the page. The count must be reset
    // first, or they would be printed below the previous position.
    void StartPage() {
        ++def_.page;
        def_.lineCount = 0;
        if (def_.job) StartPrintPage(def_.job, def_.page);
        char line[kReportLine + 1];
        if (def_.flags & XPR_TITLE) {
            ReportTitleLine(def_, line);
            Output(line);
            Rule();
        }
        if ((def_.flags & XPR_HEADERS) && (def_.header1[0] || def_.header2[0])) {
            for (const char* h : {def_.header1, def_.header2})
                if (h[0]) {
                    PlaceReportText(h, def_.flags, false, def_.cols, line);
                    Output(line);
                }
            Rule();
        }
        if (def_.flags & XPR_COLHDRS) {
            if (def_.colHdr1[0]) Output(def_.colHdr1);
            if (def_.colHdr2[0]) Output(def_.colHdr2);
            Output("");
        }
    }

    // Prints the footers in the rows Layout set aside. Leaving the line count at zero is the sign
    // that no page is open, which makes the next PagedLine start one.
    void EndPage() {
        if ((def_.flags & XPR_FOOTERS) && (def_.footer1[0] || def_.footer2[0])) {
            Rule();
            char line[kReportLine + 1];
            for (const char* f : {def_.footer1, def_.footer2})
                if (f[0]) {
                    PlaceReportText(f, def_.flags, true, def_.cols, line);
                    Output(line);
                }
        }
        def_.lineCount = 0;
        if (def_.job) EndPrintPage(def_.job);
    }

    // A line with the page checks: the page ends when full and starts when none is.
    void PagedLine(const char* line) {
        // The order matters: closing a full page sets the count to zero, and the next check then
        // opens the new page.
        if (def_.lineCount >= def_.rows) EndPage();
        if (def_.lineCount == 0) StartPage();
        Output(line);
    }

    bool Stopped() {
        if (def_.job) return PrintAbortRequested();
        return stop_();
    }

    // Ends the output: the file takes its name, the job is printed; or everything is thrown
    // away when the user stopped. True when the report reached its file or printer.
    bool Finish(bool stopped) {
        if (def_.job) {
            if (stopped) RequestPrintAbort();
            if (font_) {
                // A font must not be deleted while it is selected in a device context, so a stock
                // font takes its place first. This has to happen before the job ends, as the
                // context belongs to it.
                SelectObject(def_.job->dc, GetStockObject(SYSTEM_FONT));
                DeleteObject(font_);
                font_ = nullptr;
            }
            bool printed = EndPrintJob(def_.job);
            def_.job = nullptr;
            return printed && !stopped;
        }
        bool ok = !stopped && !failed_;
        // The data is forced to disk before the rename, so the report's name does not come to
        // stand for a file that is only partly written.
        if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) ok = false;
        if (std::fclose(file_) != 0) ok = false;
        file_ = nullptr;
        if (ok) {
            // mkstemp makes the file private to its owner. The usual mode is restored from the
            // process mask, which can only be read by setting it and putting it back: a mask of
            // 022 gives 0644.
            mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmodat(AT_FDCWD, temp_.c_str(), 0666 & ~mask, 0);
            ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
        }
        // An empty name tells the destructor there is nothing to remove. In the other cases the
        // temporary file is deleted there.
        if (ok) temp_.clear();
        return ok;
    }

    ReportDef& def_;

  private:
    FILE* file_ = nullptr;
    std::string temp_, target_;
    HFONT font_ = nullptr;
    bool failed_ = false;
    StopPoll stop_{StopKind::kEscOrClick};
};

}  // namespace

// Returns 0 only when the report reached its file or printer. No table, no records, a failed
// start, a stop by the user and a failed finish all give -1.
int16_t PrintReport(ReportDef& def, XDataBase* db, HWND owner, const char* caption, const PrintSettings& settings,
                    const char* dir, const char* file, const char* name) {
    if (!db) return -1;
    // A definition made for another table is rebuilt for this one. The output name is saved around
    // that, because it decides between file and printer.
    if (def.db != db) {
        char output[260];
        StrCopyN(output, def.outputFile, 259);
        BuildReport(def, db, settings, dir, file, name);
        StrCopyN(def.outputFile, output, 259);
    }
    def.owner = owner;
    def.page = 0;
    def.lineCount = 0;
    // Totals left from an earlier run or sample would otherwise be added to this one.
    for (ReportColumn& c : def.columns) c.total = 0;
    // An empty table (or one whose query shows nothing) prints nothing at all.
    if (db->Navigate(kNavFirst) != 0) return -1;
    ReportRun run(def);
    if (def.outputFile[0] ? !run.StartFile() : !run.StartPrinter(owner, caption)) return -1;
    run.Layout();
    char line[kReportLine + 1];
    bool stopped = false;
    TableHandle h;
    TableHandle* handle = nullptr;
    // If no handle is opened the pointer stays null, and the loop moves through the table by plain
    // navigation.
    if (db->IsKind(kIsDbf) && db->OpenHandle(h, false)) handle = &h;
    // The handle reads on from the first record, which the first navigation gave.
    int16_t r = handle ? db->Navigate(kNavFirst, handle) : 0;
    while (r == 0) {
        FormatReportLine(def, kLineRecord, db->Work(), line, true);
        run.PagedLine(line);
        if (run.Stopped()) {
            stopped = true;
            break;
        }
        // The loop ends on a nonzero result, whether that is the end of the table or an error.
        r = db->Navigate(kNavNext, handle);
    }
    if (handle) XDataBase::CloseHandle(h);
    if (!stopped) {
        // Rule goes straight to Output, so the page checks that PagedLine makes are repeated here
        // before it.
        if (def.lineCount >= def.rows) run.EndPage();
        if (def.lineCount == 0) run.StartPage();
        run.Rule();
        FormatReportLine(def, kLineTotals, nullptr, line);
        run.PagedLine(line);
        // Blank lines fill the last page, so its footers stand at the bottom as on the full pages.
        if (def.flags & XPR_FOOTERS)
            while (def.lineCount < def.rows) run.Output("");
        run.EndPage();
        // Asked once more after the last page, so a stop during the closing lines still discards
        // the report.
        stopped = run.Stopped();
    }
    return run.Finish(stopped) ? 0 : -1;
}
