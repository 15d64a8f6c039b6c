// Shared pieces of the commands: option taking, opening tables, printing records.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "cli/command.h"
#include "engine/fieldtext.h"
#include "engine/formats/codepage.h"
#include "engine/formats/parallelwalk.h"
#include "engine/index/keys.h"
#include "engine/numtext.h"
#include "engine/operations/query.h"
#include "util/dates.h"
#include "util/paths.h"
#include "util/strings.h"

// Carries a command from its words to its output: options are taken out of `rest`, a table is
// opened, a field or record is located, and text is printed. The Take functions have to run before
// Positional, which treats whatever they leave in `rest` as file names and the like. Failures are
// explained on standard error and come back as a CliStatus value. Printing works on the record
// currently loaded in the XDataBase, so a caller navigates first; for dBase fields the stored
// bytes are tried before the engine is asked for its text.
bool CliContext::TakeFlag(const char* name) {
    for (size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == name) {
            // One occurrence is removed per call, so a flag given twice leaves its second copy
            // behind, and Positional then reports it as an unknown option.
            rest.erase(rest.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

bool CliContext::TakeOption(const char* name, std::string& value) {
    for (size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == name) {
            // The option is the last word. It is still removed, so that TakeAll's loop ends, and
            // `bad` makes Positional fail later even when the caller ignores the false answer.
            if (i + 1 >= rest.size()) {
                std::fprintf(stderr, "tabulor-cli: %s needs a value\n", name);
                bad = true;
                rest.erase(rest.begin() + static_cast<long>(i));
                return false;
            }
            // The next word is the value whatever it looks like, even when it starts with two
            // dashes. It is copied before the erase, which removes option and value together.
            value = rest[i + 1];
            rest.erase(rest.begin() + static_cast<long>(i), rest.begin() + static_cast<long>(i) + 2);
            return true;
        }
    return false;
}

std::vector<std::string> CliContext::TakeAll(const char* name) {
    std::vector<std::string> values;
    std::string v;
    while (TakeOption(name, v)) values.push_back(v);
    return values;
}

int CliContext::Usage(const char* message) const {
    std::fprintf(stderr, "tabulor-cli: %s\nUsage: tabulor-cli %s\n", message, command ? command->usage : "COMMAND ...");
    return kCliUsage;
}

bool CliContext::Positional(size_t min, int max) {
    // The message naming the faulty option was printed when `bad` was set; this adds the command's
    // usage line.
    if (bad) {
        Usage("bad option");
        return false;
    }
    for (const std::string& w : rest) {
        // A word counts as an option from three characters up, so a bare "--" or a word such as
        // "-5" is passed on as an argument.
        if (w.size() > 2 && w[0] == '-' && w[1] == '-') {
            Usage(("unknown option " + w).c_str());
            return false;
        }
        args.push_back(w);
    }
    rest.clear();
    // The maximum is compared only when it is not negative, because the cast would turn -1 into a
    // huge size. With min 1 and max 1, no word gives "missing arguments" and two words give "too
    // many arguments".
    if (args.size() < min || (max >= 0 && args.size() > static_cast<size_t>(max))) {
        Usage(args.size() < min ? "missing arguments" : "too many arguments");
        return false;
    }
    return true;
}

int OpenTableForCli(XDataBase& db, const std::string& path, const CliContext& c) {
    if (path.empty() || path.size() >= kMaxPath) {
        std::fprintf(stderr, "tabulor-cli: bad file name\n");
        return kCliUsage;
    }
    char full[kMaxPath], dir[kMaxPath], name[kMaxPath];
    StrCopyN(full, path.c_str(), kMaxPath - 1);
    if (!std::strchr(full, '/')) {
        std::strcpy(dir, ".");
        StrCopyN(name, full, kMaxPath - 1);
    } else if (SplitPath(dir, name, full) != 0 || !name[0]) {
        std::fprintf(stderr, "tabulor-cli: bad file name '%s'\n", path.c_str());
        return kCliUsage;
    }
    DWORD attributes = GetFileAttributesA(full);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::fprintf(stderr, "tabulor-cli: cannot open '%s': it is a directory\n", path.c_str());
        return kCliRefused;
    }
    int16_t r = db.OpenTable(dir, name, c.dateType, 0, !c.noNames, c.readOnly);
    if (r == 0) {
        // Text typed on the command line and shown on output is in this code page.
        if (c.codepage > 0) db.SetTextCodePage(c.codepage);
        return kCliDone;
    }
    // A descriptor whose relation failed answers -1 after its message.
    if (r < 0 && CliMessageShown()) return kCliEngineMessage;
    if (r < 0) {
        std::fprintf(stderr, "tabulor-cli: cannot open '%s': no such file\n", path.c_str());
        return kCliRefused;
    }
    return kCliEngineMessage;
}

bool CliTableText(const XDataBase& db, const std::string& text, std::string& out, std::string& problem) {
    return TableTextOf(db, text, out, &problem);
}

int CliFindField(const XDataBase& db, const std::string& name) {
    // The name is tried exactly as typed, which settles plain ASCII names; only after a miss is it
    // converted to the table's code page and tried again. A name that cannot be converted counts
    // as not found.
    int f = db.FindField(name.c_str());
    if (f >= 0) return f;
    std::string encoded, problem;
    return CliTableText(db, name, encoded, problem) ? db.FindField(encoded.c_str()) : -1;
}

std::string CliFieldName(const XDataBase& db, int field) {
    if (field < 0 || field >= db.FieldCount()) return std::string();
    return Utf8OfTableText(db, db.Field(field).name, sizeof db.Field(field).name);
}

int CliRefuseChange(const XDataBase& db, const std::string& path) {
    std::string why = db.ReadOnlyReason();
    std::fprintf(stderr, "tabulor-cli: '%s' is not changed: %s\n", path.c_str(),
                 why.empty() ? "it is read-only" : why.c_str());
    return kCliRefused;
}

int CliRecordNumber(const CliContext& c, bool given, const std::string& text, long& n) {
    if (!given) return c.Usage("--record N is required");
    char* end = nullptr;
    n = std::strtol(text.c_str(), &end, 10);
    // Text left after the digits refuses "12x", while an empty word parses as 0 and fails the n <
    // 1 test.
    if (!end || *end || n < 1) return c.Usage("--record takes a record number from 1");
    return kCliDone;
}

int CliGoToRecord(XDataBase& db, long n) {
    if (n > db.RecordCount()) {
        std::fprintf(stderr, "tabulor-cli: no record %ld (the table has %ld)\n", n,
                     static_cast<long>(db.RecordCount()));
        return kCliRefused;
    }
    int16_t nav = db.InMemory() ? db.Navigate(kNavNode, nullptr, StepNodes(db.Records(), db.Records(), n - 1, 1))
                                : db.NavigatePlain(kNavNth, nullptr, static_cast<int32_t>(n - 1));
    if (nav != 0) return nav > 0 ? kCliEngineMessage : kCliRefused;
    return kCliDone;
}

int CliCodepage(const XDataBase& db, const CliContext& c) {
    if (c.codepage > 0) return c.codepage;
    return db.CodePage();
}

std::string CliFieldText(const XDataBase& db, int field, int element) {
    return FieldValueText(db, field, element, kOrderYMD);
}

namespace {

// Bytes that go over as they are: printable ASCII other than the backslash.
struct PlainBytes {
    bool plain[256];
    PlainBytes() {
        for (int c = 0; c < 256; ++c) plain[c] = c >= 0x20 && c < 0x80 && c != '\\';
    }
};
const PlainBytes kPlain;

// Appends text with tab, CR, LF and backslash escaped, decoded to UTF-8.
void AppendEscaped(std::string& line, const char* text, size_t n, const CodePageDecoder& decoder) {
    // Most values are plain ASCII: one look at each byte (eight at a time) and one copy.
    size_t plain = 0;
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    for (; plain + 8 <= n; plain += 8) {
        uint64_t w;
        std::memcpy(&w, text + plain, 8);
        const uint64_t backslash = w ^ (kOnes * '\\');
        // A byte of 0x80 or more, one below 0x20, or a backslash.
        if ((w | ((w - kOnes * 0x20) & ~w) | ((backslash - kOnes) & ~backslash)) & kHigh) break;
    }
    while (plain < n && kPlain.plain[static_cast<unsigned char>(text[plain])]) ++plain;
    if (plain == n) {
        line.append(text, n);
        return;
    }
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        char e = 0;
        switch (text[i]) {
            case '\t': e = 't'; break;
            case '\r': e = 'r'; break;
            case '\n': e = 'n'; break;
            case '\\': e = '\\'; break;
            default: continue;
        }
        decoder.Append(text + start, i - start, line);
        line.push_back('\\');
        line.push_back(e);
        start = i + 1;
    }
    decoder.Append(text + start, n - start, line);
}

// The text of a dBase field straight from the raw record, where it is already the text its
// working value prints as (a number in plain form with the field's decimals and at most 15
// digits, a whole date, a text, a logical value); -1 when the value must go through its
// working form. `text` gets where the text is: in the raw record itself, or in `out`.
int RawFieldText(const XDataBase& db, int field, char* out, const char** text) {
    *text = out;
    const FieldDef& f = db.Field(field);
    const DbfDescriptor& d = db.Descriptor(field);
    const char* p = reinterpret_cast<const char*>(db.RawRecord() + d.position);
    const int length = d.length;
    if (static_cast<int>(d.position) + length > db.StoredHeader().recordLength) return -1;
    // Only fields stored as text: binary and memo fields always go through their working form.
    const char letter = static_cast<char>(d.type >= 'a' && d.type <= 'z' ? d.type - 32 : d.type);
    const bool numberText = letter == 'N' || letter == 'F';
    if (f.storage != kStoredAsText || ((f.type == kDateLong || f.type == kDateChar) && letter != 'D') ||
        (f.type == kCharacter && letter != 'C') || ((f.type == kDouble || f.type == kLongInt) && !numberText))
        return -1;
    if (f.type == kDateLong) {
        if (length != 8) return -1;
        for (int i = 0; i < 8; ++i)
            if (p[i] < '0' || p[i] > '9') return -1;
        const int month = (p[4] - '0') * 10 + (p[5] - '0'), day = (p[6] - '0') * 10 + (p[7] - '0');
        if (std::memcmp(p, "0000", 4) == 0 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
        std::memcpy(out, p, 4);
        out[4] = '/';
        std::memcpy(out + 5, p + 4, 2);
        out[7] = '/';
        std::memcpy(out + 8, p + 6, 2);
        return 10;
    }
    if (f.type == kDateChar) {
        // The working text "YYYY/MM/DD" when year, month and day are all set, else nothing.
        if (length != 8 || f.width < 11) return -1;
        for (int i = 0; i < 8; ++i)
            if (p[i] < '0' || p[i] > '9') return -1;
        if (std::memcmp(p, "0000", 4) == 0 || std::memcmp(p + 4, "00", 2) == 0 || std::memcmp(p + 6, "00", 2) == 0)
            return 0;
        std::memcpy(out, p, 4);
        out[4] = '/';
        std::memcpy(out + 5, p + 4, 2);
        out[7] = '/';
        std::memcpy(out + 8, p + 6, 2);
        return 10;
    }
    if (f.type == kLogical) {
        // The working record holds the first byte (nothing when it is zero).
        if (letter != 'L' || length < 1 || f.width < 1) return -1;
        if (p[0] == 0) return 0;
        out[0] = p[0];
        return 1;
    }
    if (f.type == kCharacter && f.width > 1) {
        // As the working record holds it: up to a zero byte, at most width - 1 characters,
        // trailing blanks dropped, cut to the field's length.
        int n = std::min<int>(length, f.width - 1);
        if (const void* z = std::memchr(p, 0, static_cast<size_t>(n)))
            n = static_cast<int>(static_cast<const char*>(z) - p);
        while (n > 0 && p[n - 1] == ' ') --n;
        if (f.sourceWidth > 0 && n > f.sourceWidth) n = f.sourceWidth;
        *text = p;  // the stored bytes themselves
        return n;
    }
    if (f.type != kDouble && f.type != kLongInt) return -1;
    const int decimals = f.type == kDouble ? f.decimals : 0;
    int i = 0;
    while (i < length && p[i] == ' ') ++i;
    const int start = i;
    bool negative = false;
    if (i < length && p[i] == '-') negative = true, ++i;
    const int intStart = i;
    while (i < length && p[i] >= '0' && p[i] <= '9') ++i;
    const int intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && p[intStart] == '0')) return -1;
    int fracDigits = 0;
    bool nonZero = intDigits > 1 || p[intStart] != '0';
    if (decimals > 0) {
        if (i >= length || p[i] != '.') return -1;
        ++i;
        while (i < length && p[i] >= '0' && p[i] <= '9') nonZero = nonZero || p[i] != '0', ++i, ++fracDigits;
        if (fracDigits != decimals) return -1;
    }
    if (i != length) return -1;
    if (negative && !nonZero) return -1;  // a negative zero
    if (intDigits + fracDigits > (f.type == kLongInt ? 9 : 15)) return -1;
    if (length - start > f.sourceWidth) return -1;
    *text = p + start;
    return length - start;
}

}  // namespace

// How one field of a dBase record prints: the usual forms straight from the stored bytes,
// checked a field at a time; whatever else through RawFieldText and the working record.
struct CliRecordPrinter::Column {
    // The k*Work kinds print an in-memory table's values from the working record.
    enum Kind : uint8_t {
        kMemo,
        kText,
        kNumber,
        kDate,
        kDateText,
        kLogical,
        kOther,
        kTextWork,
        kLongWork,
        kDoubleWork
    };
    Kind kind = kOther;
    int field = 0, element = 0;
    int position = 0, length = 0;
    int keep = 0;         // kText: the bytes the working record holds at most
    int cap = 0;          // kText: the field's source width (0: none)
    int decimals = 0;     // kNumber
    int maxDigits = 0;    // kNumber: 9 for whole numbers, 15 for doubles
    int sourceWidth = 0;  // kNumber
    int readable = 0;     // bytes of the raw record from the field's start on
};

namespace {

// Copies n bytes of a value into the line: 16 at a time where the bytes after the value may be
// read too (`readable` from p on; the line always has room for 16 more).
inline void CopyValue(char* at, const char* p, int n, int readable) {
    if (((n + 15) & ~15) > readable) {
        std::memcpy(at, p, static_cast<size_t>(n));
        return;
    }
    for (int k = 0; k < n; k += 16) std::memcpy(at + k, p + k, 16);
}

}  // namespace

CliRecordPrinter::CliRecordPrinter(XDataBase& db, FILE* out, int codepage)
    : db_(db), out_(out), codepage_(codepage), decoder_(new CodePageDecoder(codepage)), buffer_(1 << 18) {
    const bool raw = db.IsKind(kIsDbf);
    for (int i = 0; i < db.FieldCount(); ++i) {
        const FieldDef& f = db.Field(i);
        const int elements = f.elements > 1 ? f.elements : 1;
        for (int e = 0; e < elements; ++e) {
            Column c;
            c.field = i;
            c.element = e;
            if (raw && i < db.DbfFieldCount()) {
                const DbfDescriptor& d = db.Descriptor(i);
                const char letter = static_cast<char>(d.type >= 'a' && d.type <= 'z' ? d.type - 32 : d.type);
                c.position = static_cast<int>(d.position);
                c.length = d.length;
                const bool fits = c.position + c.length <= db.StoredHeader().recordLength;
                if (f.storage == kStoredMemo || f.storage == kStoredMemoBinary) {
                    c.kind = Column::kMemo;
                } else if (fits && f.storage == kStoredAsText && f.type == kCharacter && letter == 'C' && f.width > 1) {
                    c.kind = Column::kText;
                    c.keep = std::min<int>(c.length, f.width - 1);
                    c.cap = f.sourceWidth;
                } else if (fits && f.storage == kStoredAsText && (f.type == kDouble || f.type == kLongInt) &&
                           (letter == 'N' || letter == 'F') && c.length > 0) {
                    c.kind = Column::kNumber;
                    c.decimals = f.type == kDouble ? f.decimals : 0;
                    c.maxDigits = f.type == kLongInt ? 9 : 15;
                    c.sourceWidth = f.sourceWidth;
                    if (c.decimals > 0 && c.decimals + 2 > c.length) c.kind = Column::kOther;
                } else if (fits && f.storage == kStoredAsText && f.type == kDateLong && letter == 'D' &&
                           c.length == 8) {
                    c.kind = Column::kDate;
                } else if (fits && f.storage == kStoredAsText && f.type == kDateChar && letter == 'D' &&
                           c.length == 8 && f.width >= 11) {
                    c.kind = Column::kDateText;
                } else if (fits && f.storage == kStoredAsText && f.type == kLogical && letter == 'L' && c.length >= 1 &&
                           f.width >= 1) {
                    c.kind = Column::kLogical;
                }
            } else if (db.InMemory() && f.offset + (e + 1) * f.width <= db.RecordLength()) {
                c.position = f.offset + e * f.width;
                if (f.type == kCharacter && f.width > 1) {
                    c.kind = Column::kTextWork;
                    c.keep = f.width;
                    c.cap = f.sourceWidth;
                    c.length = std::min<int>(f.width, f.sourceWidth > 0 ? f.sourceWidth : f.width);
                } else if (f.type == kLongInt && f.width == 4) {
                    c.kind = Column::kLongWork;
                    c.cap = f.sourceWidth;
                    c.length = 24;
                } else if (f.type == kDouble && f.width == 8) {
                    c.kind = Column::kDoubleWork;
                    c.cap = f.sourceWidth;
                    c.decimals = f.decimals;
                    c.length = 40;
                }
            }
            // The raw record, and each record a thread formats, has 16 bytes readable after it.
            c.readable = std::min<int>(static_cast<int>(kMaxRecord), db.StoredHeader().recordLength + 16) - c.position;
            lineBound_ += static_cast<size_t>(std::max(c.length, 10)) + 1 + 16;
            columns_.push_back(c);
        }
    }
    lineBound_ += 32;
    if (buffer_.size() < 2 * lineBound_) buffer_.resize(2 * lineBound_);
}

CliRecordPrinter::~CliRecordPrinter() {
    Flush();
    delete decoder_;
}

void CliRecordPrinter::Flush() {
    if (used_ && out_) std::fwrite(buffer_.data(), 1, used_, out_);
    used_ = 0;
}

void CliRecordPrinter::Put(const char* text, size_t n) {
    if (used_ + n > buffer_.size()) {
        Flush();
        if (n > buffer_.size()) {
            std::fwrite(text, 1, n, out_);
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, text, n);
    used_ += n;
}

void CliRecordPrinter::PutEscaped(const char* text, size_t n) {
    scratch_.clear();
    AppendEscaped(scratch_, text, n, *decoder_);
    Put(scratch_.data(), scratch_.size());
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;

// Whether all 8 bytes are ASCII digits.
inline bool EightDigits(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return (((w - kOnes * '0') | (w + kOnes * (0x80 - 0x3A)) | w) & kHigh) == 0;
}

// Whether text[0..n) is printable ASCII without a backslash (what goes over as it is).
inline bool PlainText(const char* text, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, text + i, 8);
        const uint64_t backslash = w ^ (kOnes * '\\');
        if ((w | ((w - kOnes * 0x20) & ~w) | ((backslash - kOnes) & ~backslash)) & kHigh) return false;
    }
    for (; i < n; ++i)
        if (!kPlain.plain[static_cast<unsigned char>(text[i])]) return false;
    return true;
}

}  // namespace

// Writes a value of the usual form from the raw record at `at` (the same text RawFieldText
// gives) and moves `at` past it; false, having written nothing, for any other.
bool CliRecordPrinter::FastValue(const Column& c, const char* raw, char*& at) {
    const char* p = raw + c.position;
    switch (c.kind) {
        case Column::kText: {
            // Trailing blanks off first (eight at a time), then one look at the bytes kept.
            int n = c.keep;
            while (n >= 8) {
                uint64_t w;
                std::memcpy(&w, p + n - 8, 8);
                const uint64_t other = w ^ (kOnes * ' ');
                if (other) {
                    n -= __builtin_clzll(other) / 8;
                    break;
                }
                n -= 8;
            }
            if (n < 8)
                while (n > 0 && p[n - 1] == ' ') --n;
            // Zeros, bytes to escape and letters beyond ASCII go the long way.
            if (!PlainText(p, static_cast<size_t>(n))) return false;
            if (c.cap > 0 && n > c.cap) n = c.cap;
            CopyValue(at, p, n, c.readable);
            at += n;
            return true;
        }
        case Column::kDate: {
            if (!EightDigits(p)) return false;
            const int month = (p[4] - '0') * 10 + (p[5] - '0'), day = (p[6] - '0') * 10 + (p[7] - '0');
            if (std::memcmp(p, "0000", 4) == 0 || month < 1 || month > 12 || day < 1 || day > 31) return false;
            std::memcpy(at, p, 4);
            at[4] = '/';
            std::memcpy(at + 5, p + 4, 2);
            at[7] = '/';
            std::memcpy(at + 8, p + 6, 2);
            at += 10;
            return true;
        }
        case Column::kDateText: {
            // A date held as text: "YYYY/MM/DD" when year, month and day are all set, else nothing.
            if (!EightDigits(p)) return false;
            if (std::memcmp(p, "0000", 4) == 0 || std::memcmp(p + 4, "00", 2) == 0 || std::memcmp(p + 6, "00", 2) == 0)
                return true;
            std::memcpy(at, p, 4);
            at[4] = '/';
            std::memcpy(at + 5, p + 4, 2);
            at[7] = '/';
            std::memcpy(at + 8, p + 6, 2);
            at += 10;
            return true;
        }
        case Column::kLogical: {
            // The working record holds the first byte (nothing when it is zero).
            if (p[0] == 0) return true;
            if (!kPlain.plain[static_cast<unsigned char>(p[0])]) return false;
            *at++ = p[0];
            return true;
        }
        case Column::kNumber: {
            // Blanks, an optional minus, whole digits (no leading zero), then with decimals a
            // point and exactly that many digits, ending the field.
            const int length = c.length, decimals = c.decimals;
            int end = length;
            bool nonZero = false;
            if (decimals > 0) {
                const int point = length - decimals - 1;
                if (p[point] != '.') return false;
                for (int i = point + 1; i < length; ++i) {
                    if (static_cast<unsigned char>(p[i] - '0') > 9) return false;
                    nonZero = nonZero || p[i] != '0';
                }
                end = point;
            }
            int i = end;
            while (i > 0 && static_cast<unsigned char>(p[i - 1] - '0') <= 9) --i;
            const int intDigits = end - i;
            if (intDigits == 0 || (intDigits > 1 && p[i] == '0')) return false;
            nonZero = nonZero || intDigits > 1 || p[i] != '0';
            int start = i;
            if (start > 0 && p[start - 1] == '-') {
                if (!nonZero) return false;  // a negative zero
                --start;
            }
            for (int b = 0; b < start; ++b)
                if (p[b] != ' ') return false;
            if (intDigits + decimals > c.maxDigits || length - start > c.sourceWidth) return false;
            CopyValue(at, p + start, length - start, c.readable - start);
            at += length - start;
            return true;
        }
        default: return false;
    }
}

// Writes a value of an in-memory table from the working record at `at` (the same text
// FieldValueTextTo gives) and moves `at` past it; false, having written nothing, for a text
// that needs escaping or a number too long for the room kept.
bool CliRecordPrinter::FastWorkValue(const Column& c, const char* work, char*& at) {
    const char* p = work + c.position;
    switch (c.kind) {
        case Column::kTextWork: {
            int n = static_cast<int>(strnlen(p, static_cast<size_t>(c.keep)));
            if (c.cap > 0 && n > c.cap) n = c.cap;
            if (!PlainText(p, static_cast<size_t>(n))) return false;
            std::memcpy(at, p, static_cast<size_t>(n));
            at += n;
            return true;
        }
        case Column::kLongWork: {
            if (db_.NumberBlank(c.field)) return true;
            int32_t v;
            std::memcpy(&v, p, 4);
            const int n = LongToText(v, at);
            // Values are cut to the field's length, as FieldValueTextTo cuts them.
            at += c.cap > 0 && n > c.cap ? c.cap : n;
            return true;
        }
        case Column::kDoubleWork: {
            if (db_.NumberBlank(c.field)) return true;
            double v;
            std::memcpy(&v, p, 8);
            char text[400];
            int n = FixedToText(v, c.decimals, text, sizeof text);
            if (n < 0 || n > c.length) return false;
            if (c.cap > 0 && n > c.cap) n = c.cap;
            std::memcpy(at, text, static_cast<size_t>(n));
            at += n;
            return true;
        }
        default: return false;
    }
}

char* CliRecordPrinter::PutNumber(int32_t number, char* at) {
    // The one before plus one is counted on in its text, as a walk goes.
    if (number == lastNumber_ + 1 && number > 0 && numberLength_ > 0) {
        int k = numberLength_ - 1;
        while (k >= 0 && numberText_[k] == '9') numberText_[k--] = '0';
        if (k >= 0) {
            ++numberText_[k];
        } else {
            std::memmove(numberText_ + 1, numberText_, static_cast<size_t>(numberLength_));
            numberText_[0] = '1';
            ++numberLength_;
        }
    } else {
        numberLength_ = std::snprintf(numberText_, sizeof numberText_, "%ld", static_cast<long>(number));
    }
    lastNumber_ = number;
    std::memcpy(at, numberText_, static_cast<size_t>(numberLength_));
    at += numberLength_;
    return at;
}

void CliRecordPrinter::Print(int32_t number) {
    // Room for a line of fast values: they go in without a check each; a value that takes
    // the long way puts its text through Put.
    if (used_ + lineBound_ > buffer_.size()) Flush();
    char* at = buffer_.data() + used_;
    at = PutNumber(number, at);
    *at++ = '\t';
    *at++ = db_.IsDeleted() ? '*' : ' ';
    const bool raw = db_.IsKind(kIsDbf);
    const char* record = reinterpret_cast<const char*>(db_.RawRecord());
    const char* work = reinterpret_cast<const char*>(db_.Work());
    bool converted = !raw;
    static char text[kMaxRecord + 64];
    for (const Column& c : columns_) {
        *at++ = '\t';
        // The raw record is the current one: every caller prints right after navigating.
        if (raw && c.kind != Column::kOther && c.kind != Column::kMemo && FastValue(c, record, at)) continue;
        if (!raw && c.kind >= Column::kTextWork && FastWorkValue(c, work, at)) continue;
        used_ = static_cast<size_t>(at - buffer_.data());
        if (c.kind == Column::kMemo) {
            // A memo field shows its whole text from the memo file.
            const std::string memo = db_.MemoText(c.field);
            PutEscaped(memo.data(), memo.size());
        } else {
            const char* value = text;
            int len = raw ? RawFieldText(db_, c.field, text, &value) : -1;
            if (len < 0) {
                value = text;
                if (!converted) {
                    db_.RawToWorking();
                    converted = true;
                }
                len = FieldValueTextTo(db_, c.field, c.element, kOrderYMD, text, sizeof text);
            }
            PutEscaped(value, static_cast<size_t>(len));
        }
        // What is left of the line fits again.
        if (used_ + lineBound_ > buffer_.size()) Flush();
        at = buffer_.data() + used_;
    }
    *at++ = '\n';
    used_ = static_cast<size_t>(at - buffer_.data());
}

bool CliRecordPrinter::PrintFast(int32_t number, const char* raw) {
    if (used_ + lineBound_ > buffer_.size()) buffer_.resize(buffer_.size() * 2);
    char* at = buffer_.data() + used_;
    at = PutNumber(number, at);
    *at++ = '\t';
    *at++ = raw[0] == '*' ? '*' : ' ';
    for (const Column& c : columns_) {
        *at++ = '\t';
        if (c.kind == Column::kOther || c.kind == Column::kMemo || !FastValue(c, raw, at)) return false;
    }
    *at++ = '\n';
    used_ = static_cast<size_t>(at - buffer_.data());
    return true;
}

int CliRecordPrinter::PrintAll() {
    XDataBase& db = db_;
    if (!db.IsKind(kIsDbf) || db.InMemory() || !db.SlotAt(0)) return -1;
    for (const Column& c : columns_)
        if (c.kind == Column::kOther || c.kind == Column::kMemo) return -1;
    VisibleOrder order;
    if (!PlanVisibleOrder(db, order) || order.threads < 2) return -1;
    TableHandle h;
    if (!db.OpenHandle(h, false)) return 1;
    h.rawOnly = true;
    // A thread's printer gathers its lines in its buffer.
    struct Part {
        std::unique_ptr<CliRecordPrinter> printer;
        bool Format(int32_t record, const uint8_t* raw) {
            return printer->PrintFast(record + 1, reinterpret_cast<const char*>(raw));
        }
        const char* Text() const { return printer->buffer_.data(); }
        size_t Size() const { return printer->used_; }
        void Clear() { printer->used_ = 0; }
    };
    std::vector<Part> parts(2 * static_cast<size_t>(order.threads));
    for (Part& part : parts) part.printer = std::make_unique<CliRecordPrinter>(db, nullptr, codepage_);
    const ParallelWalkEnd end = WalkInParallel(
        db, order, h, parts, [](int32_t) { return true; }, [](int32_t) {},
        [&](const char* text, size_t n) {
            Put(text, n);
            return true;
        },
        [&](int32_t place) -> int {
            // The usual way: read through the handle, printed from the raw record.
            const int32_t record = order.RecordAt(place);
            const int16_t r = order.indexed ? db.ReadDbfRecord(record, &h) : db.NavigatePlain(kNavNth, &h, record);
            if (r != 0) return r > 0 ? r : -1;
            Print(record + 1);
            return 0;
        });
    for (Part& part : parts) part.printer->used_ = 0;
    XDataBase::CloseHandle(h);
    return end.failure > 0 ? end.failure : 0;
}

void CliPrintRecord(XDataBase& db, int32_t number, FILE* out, int codepage) {
    CliRecordPrinter printer(db, out, codepage);
    printer.Print(number);
}

// The version a dBase file's first byte names.
const char* CliVersionName(uint8_t v) {
    switch (v) {
        case 0x02: return "dBase II";
        case 0x03: return "dBase III";
        case 0x04: return "dBase IV (level 7)";
        case 0x83: return "dBase III with memo";
        case 0x8B: return "dBase IV with memo";
        case 0x8C: return "dBase 7 with memo";
        case 0x43:
        case 0x63: return "dBase IV with SQL table";
        case 0xCB: return "dBase IV with SQL table and memo";
        case 0xF5: return "FoxPro with memo";
        case 0xFB: return "FoxPro";
        case 0x30: return "Visual FoxPro";
        case 0x31: return "Visual FoxPro with autoincrement";
        case 0x32: return "Visual FoxPro with varchar";
        default: return "unknown";
    }
}

void CliPrintFieldHeader(const XDataBase& db, FILE* out) {
    std::string line = "#\t*";
    for (int i = 0; i < db.FieldCount(); ++i) {
        int elements = db.Field(i).elements > 1 ? db.Field(i).elements : 1;
        for (int e = 0; e < elements; ++e) {
            line += '\t';
            line += CliFieldName(db, i);
            if (elements > 1) line += "[" + std::to_string(e + 1) + "]";
            line += ':';
            line += FieldTypeName(db.Field(i).type);
            // The field as the file stores it: a dBase type letter (none for other tables),
            // length and decimals.
            char stored[32];
            if (db.IsKind(kIsDbf) && i < db.DbfFieldCount()) {
                const DbfDescriptor& d = db.Descriptor(i);
                const char letter = d.type >= ' ' && d.type < 0x7F ? static_cast<char>(d.type) : '?';
                std::snprintf(stored, sizeof stored, ":%c:%d:%d", letter, d.length, d.decimals);
            } else {
                std::snprintf(stored, sizeof stored, ":-:%d:%d", db.Field(i).sourceWidth, db.Field(i).decimals);
            }
            line += stored;
        }
    }
    line += '\n';
    // Then what the file is: the dBase version and the code page of its text.
    char about[160];
    if (db.IsKind(kIsDbf))
        std::snprintf(about, sizeof about, "#\t%s (0x%02X)\tcode page %d (language byte 0x%02X)\n",
                      CliVersionName(db.StoredHeader().version), db.StoredHeader().version, db.CodePage(),
                      db.LanguageByte());
    else
        std::snprintf(about, sizeof about, "#\t%s\tcode page %d\n", db.IsKind(kIsCsv) ? "CSV" : "FLB", db.CodePage());
    line += about;
    std::fputs(line.c_str(), out);
}

int CliSaveInMemory(XDataBase& db) {
    if (db.InMemory()) {
        int16_t s = db.SaveTable();
        // A negative result is a refusal, a positive one an engine code; 0 falls through to
        // kCliDone.
        if (s < 0) return kCliRefused;
        if (s > 0) return kCliEngineMessage;
    }
    return kCliDone;
}
