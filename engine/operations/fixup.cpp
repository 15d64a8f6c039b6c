// Fixups: the thirteen commands on one record and the run over the whole table.
#include "engine/operations/fixup.h"
#include "engine/index/indexwrite.h"

#include "engine/formats/codepage.h"

#include <strings.h>
#include <algorithm>
#include <barrier>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/datetext.h"
#include "engine/fieldtext.h"
#include "engine/formats/memorytable.h"
#include "engine/index/keys.h"
#include "engine/messages.h"
#include "engine/operations/query.h"
#include "engine/reporter.h"
#include "engine/sharing/filelock.h"
#include "engine/testhook.h"
#include "engine/xdatabase.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

const char* const kNames[kFixupCommands] = {
    "None",        "Change To",          "Change To If",  "Change To If Blank", "Change To If Not",
    "Delete If",   "Delete If Blank",    "Delete If Not", "Format Phone",       "Lower Case",
    "Proper Case", "Remove Punctuation", "Upper Case",
};

// The case forms in use: those of the code page of the table being fixed (its accented letters
// too), ASCII only outside a run. Each thread of a run has its own.
thread_local const CodePageCase* caseForms = nullptr;

char Lower(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return static_cast<char>(caseForms ? caseForms->lower[b] : std::tolower(b));
}
char Upper(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return static_cast<char>(caseForms ? caseForms->upper[b] : std::toupper(b));
}

// Fields whose fixup values are converted by type: those that are not plain text, numbers and
// both date types (a "Date - Character" value is a date, kept in its text form).
bool TypedField(const FieldDef& f) { return !IsTextType(f.type) || f.type == kDateChar; }

// Converts `text` into the stored form of field `field` as the record edit converts typed
// text (dates read in `order`), without changing the working record. False with the reason
// when the text is no value of the field.
bool ConvertTyped(XDataBase& db, int field, const char* text, int order, uint8_t* out, std::string* problem) {
    const FieldDef& f = db.fields[field];
    uint8_t* at = db.work + f.offset;
    uint8_t kept[16];
    if (f.width > sizeof kept) return false;
    std::memcpy(kept, at, f.width);
    const bool ok = SetFieldValueText(db, field, 0, text, order, problem);
    std::memcpy(out, at, f.width);
    std::memcpy(at, kept, f.width);
    return ok;
}

// A field of the working record as the fixups see it: text, or a number held as a double
// (exact for every 16- and 32-bit value).
struct FieldRef {
    XDataBase& db;
    int field;
    int order;
    const FieldDef& f;
    uint8_t* p;

    bool Text() const { return IsTextType(f.type); }
    char* Chars() const { return reinterpret_cast<char*>(p); }
    static double NumberAt(uint16_t type, const uint8_t* at) {
        switch (type) {
            case kShortInt: {
                int16_t v;
                std::memcpy(&v, at, 2);
                return v;
            }
            case kUShortInt: {
                uint16_t v;
                std::memcpy(&v, at, 2);
                return v;
            }
            case kDateLong:
            case kLongInt: {
                int32_t v;
                std::memcpy(&v, at, 4);
                return v;
            }
            case kFloat: {
                float v;
                std::memcpy(&v, at, 4);
                return v;
            }
            case kDouble: {
                double v;
                std::memcpy(&v, at, 8);
                return v;
            }
            default: return 0;
        }
    }
    double Number() const { return NumberAt(f.type, p); }
    // Sets the field from a text; false (the field unchanged) when the text does not convert.
    bool Set(const char* text) const {
        if (TypedField(f)) {
            uint8_t value[16];
            if (!ConvertTyped(db, field, text, order, value, nullptr)) return false;
            std::memcpy(p, value, f.width);
            // A value given for a dBase number is written, 0 too; an empty one leaves it blank.
            db.SetNumberBlank(field, text[std::strspn(text, " ")] == 0);
            return true;
        }
        size_t n = std::min<size_t>(std::strlen(text), f.width > 0 ? f.width - 1u : 0u);
        std::memset(p, 0, f.width);
        std::memcpy(p, text, n);
        return true;
    }
    bool Blank() const { return Text() ? Chars()[0] == 0 : Number() == 0; }
    // Change commands compare texts without regard to case, delete commands exactly; numbers
    // and dates compare as values (an IF value that does not convert equals nothing).
    bool Equals(const char* value, bool ignoreCase) const {
        if (!TypedField(f)) return ignoreCase ? strcasecmp(Chars(), value) == 0 : std::strcmp(Chars(), value) == 0;
        uint8_t other[16];
        if (!ConvertTyped(db, field, value, order, other, nullptr)) return false;
        if (f.type == kDateChar) {
            char a[17], b[17];
            std::memcpy(a, p, 16);
            std::memcpy(b, other, 16);
            a[16] = b[16] = 0;
            int ya, ma, da, yb, mb, db2;
            ParseDateCharText(a, ya, ma, da);
            ParseDateCharText(b, yb, mb, db2);
            return ya == yb && ma == mb && da == db2;
        }
        return Number() == NumberAt(f.type, other);
    }
    bool Known() const {
        return Text() || f.type == kShortInt || f.type == kUShortInt || f.type == kDateLong || f.type == kLongInt ||
               f.type == kFloat || f.type == kDouble;
    }
};

// Commands that put the new value in, and those that compare with the IF value.
bool UsesNewValue(int command) {
    return command == kFixChangeTo || command == kFixChangeToIf || command == kFixChangeToIfBlank ||
           command == kFixChangeToIfNot;
}
bool UsesIfValue(int command) {
    return command == kFixChangeToIf || command == kFixChangeToIfNot || command == kFixDeleteIf ||
           command == kFixDeleteIfNot;
}

// Writes the gathered key nodes of each index file at their ordinals, a window of the file at
// a time, under the file's lock. 0 or a message code.
int16_t WriteDeferredKeys(XDataBase& db, std::vector<std::pair<int16_t, ListNode*>>& pending) {
    std::sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return KeyHead(a.second)->ordinal < KeyHead(b.second)->ordinal;
    });
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    // Under the table's lock, which whoever writes an index file whole holds too.
    TableLock table;
    db.LockTable(table);
    int16_t result = 0;
    std::vector<uint8_t> window;
    for (size_t i = 0; i < pending.size();) {
        const int slot = pending[i].first;
        size_t end = i;
        while (end < pending.size() && pending[end].first == slot) ++end;
        IndexSlot& s = db.indexes.slots[slot];
        const long size = kKeyOffset + s.header.keyWidth;
        FILE* f = TableFiles::Open(s.dir, s.file, "r+b");
        if (!f) {
            if (!result) result = EngineFileMessage(kMsgCantOpen, s.file);
            i = end;
            continue;
        }
        FileLock lock;
        lock.Lock(f, sizeof(IndexHeader));
        // Another program may have sorted the file and written it again: the places are found
        // there again.
        if (engine::SyncKeyOrdinals(db, slot, f))
            std::sort(
                pending.begin() + static_cast<long>(i), pending.begin() + static_cast<long>(end),
                [](const auto& a, const auto& b) { return KeyHead(a.second)->ordinal < KeyHead(b.second)->ordinal; });
        bool ok = true;
        for (size_t k = i; k < end && ok;) {
            const long start = 64 + static_cast<long>(KeyHead(pending[k].second)->ordinal) * size;
            size_t last = k;
            while (last + 1 < end &&
                   64 + static_cast<long>(KeyHead(pending[last + 1].second)->ordinal) * size + size - start <=
                       (1L << 20))
                ++last;
            const long length = 64 + static_cast<long>(KeyHead(pending[last].second)->ordinal) * size + size - start;
            window.resize(static_cast<size_t>(length));
            ok = ReadFileAt(f, start, window.data(), window.size());
            for (size_t j = k; ok && j <= last; ++j) {
                ListNode* node = pending[j].second;
                uint8_t* at = window.data() + (64 + static_cast<long>(KeyHead(node)->ordinal) * size - start);
                const size_t have = std::min<size_t>(node->length, static_cast<size_t>(size));
                std::memcpy(at, node->data(), have);
                std::memset(at + have, 0, static_cast<size_t>(size) - have);
            }
            if (ok) ok = WriteFileAt(f, start, window.data(), window.size());
            k = last + 1;
        }
        lock.Unlock();
        if (std::fclose(f) != 0) ok = false;
        if (!ok && !result) result = EngineFileMessage(kMsgWriteError, s.file);
        i = end;
    }
    pending.clear();
    return result;
}

}  // namespace

const char* FixupCommandName(int command) { return command >= 0 && command < kFixupCommands ? kNames[command] : ""; }

int FixupCommandByName(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kFixupCommands; ++i)
        if (strcasecmp(kNames[i], name) == 0) return i;
    return -1;
}

bool FixupProperCase(char* text) {
    std::string before = text;
    for (char* c = text; *c; ++c) *c = Lower(*c);
    if (text[0]) text[0] = Upper(text[0]);
    for (size_t i = 1; text[i]; ++i)
        if (text[i - 1] == ' ' && text[i] != ' ') text[i] = Upper(text[i]);
    // Names of Scottish and Irish form, at the start only: McDonald, MacLeod, O'Brien.
    size_t n = std::strlen(text);
    if (n >= 3 && text[0] == 'M' && text[1] == 'c') text[2] = Upper(text[2]);
    if (n >= 4 && text[0] == 'M' && text[1] == 'a' && text[2] == 'c') text[3] = Upper(text[3]);
    if (n >= 3 && text[0] == 'O' && text[1] == '\'') text[2] = Upper(text[2]);
    return before != text;
}

bool FixupFormatPhone(char* text, int width) {
    std::string s = text;
    const std::string before = s;
    // 1. Spaces among the last four characters go (the number's last group is kept whole).
    if (s.size() >= 5) {
        for (size_t i = s.size() - 4; i < s.size(); ++i)
            if (s[i] == ' ') s.erase(i, 1);  // the scan then moves on by one position
    }
    // 2. Anything but digits and spaces becomes a space.
    for (char& c : s)
        if (c != ' ' && (c < '0' || c > '9')) c = ' ';
    // 3. Runs of spaces become one.
    std::string collapsed;
    for (char c : s)
        if (!(c == ' ' && !collapsed.empty() && collapsed.back() == ' ')) collapsed += c;
    s = collapsed;
    // 4. Seven digits written together get the space before the last four.
    const size_t n = s.size();
    if (n > 4 && static_cast<int>(n) < width - 1 && s[n - 5] != ' ' && s[n - 4] != ' ') s.insert(n - 4, 1, ' ');
    std::strcpy(text, s.c_str());
    return s != before;
}

bool FixupRemovePunctuation(char* text) {
    char* out = text;
    bool removed = false;
    for (const char* c = text; *c; ++c) {
        if (std::ispunct(static_cast<unsigned char>(*c))) {
            removed = true;
            continue;
        }
        *out++ = *c;
    }
    *out = 0;
    return removed;
}

namespace {

// Whether the values the entry uses convert for its field (always for plain text fields).
bool EntryValid(XDataBase& db, const FixupEntry& entry, int dateOrder, std::string* problem) {
    if (entry.command <= kFixNone || entry.command >= kFixupCommands) return true;
    if (entry.field < 0 || entry.field >= db.fieldCount || !TypedField(db.fields[entry.field])) return true;
    for (const char* value : {UsesNewValue(entry.command) ? entry.newValue : nullptr,
                              UsesIfValue(entry.command) ? entry.ifValue : nullptr}) {
        uint8_t out[16];
        std::string why;
        if (!value || ConvertTyped(db, entry.field, value, dateOrder, out, &why)) continue;
        if (problem) *problem = std::string("field ") + db.fields[entry.field].name + ": " + why;
        return false;
    }
    return true;
}

}  // namespace

bool FixupValuesValid(XDataBase& db, const FixupEntry* list, int count, int dateOrder, std::string* problem) {
    for (int e = 0; list && e < count; ++e)
        if (!EntryValid(db, list[e], dateOrder, problem)) return false;
    return true;
}

FixupOutcome FixupRecord(XDataBase& db, const FixupEntry* list, int count, int dateOrder) {
    // Case changes follow the table's code page for the length of this record.
    struct CaseScope {
        const CodePageCase* previous = caseForms;
        explicit CaseScope(const CodePageCase& forms) { caseForms = &forms; }
        ~CaseScope() { caseForms = previous; }
    } scope(CaseOfCodePage(db.CodePage()));
    bool change = false;
    for (int e = 0; list && e < count; ++e) {
        const FixupEntry& entry = list[e];
        if (entry.command <= kFixNone || entry.command >= kFixupCommands) continue;
        if (entry.field < 0 || entry.field >= db.fieldCount) continue;
        const FieldDef& f = db.fields[entry.field];
        FieldRef v{db, entry.field, dateOrder, f, db.work + f.offset};
        if (!v.Known()) continue;
        // An entry whose value is no value of its field does nothing (a "Delete If Not" with
        // such a value would otherwise delete every record).
        if (TypedField(f) && !EntryValid(db, entry, dateOrder, nullptr)) continue;
        const bool character = f.type == kCharacter;
        char* t = v.Chars();
        // Texts of the working record end within the field.
        if (v.Text() && f.width > 0) t[f.width - 1] = 0;
        switch (entry.command) {
            case kFixChangeTo:
                if (v.Set(entry.newValue)) change = true;
                break;
            case kFixChangeToIf:
                if (v.Equals(entry.ifValue, true) && v.Set(entry.newValue)) change = true;
                break;
            case kFixChangeToIfBlank:
                if (v.Blank() && v.Set(entry.newValue)) change = true;
                break;
            case kFixChangeToIfNot:
                if (!v.Equals(entry.ifValue, true) && v.Set(entry.newValue)) change = true;
                break;
            case kFixDeleteIf:
                if (v.Equals(entry.ifValue, false)) return kFixupDelete;
                break;
            case kFixDeleteIfBlank:
                if (v.Blank()) return kFixupDelete;
                break;
            case kFixDeleteIfNot:
                if (!v.Equals(entry.ifValue, false)) return kFixupDelete;
                break;
            case kFixFormatPhone:
                if (character && FixupFormatPhone(t, f.width)) change = true;
                break;
            case kFixLowerCase:
                if (character) {
                    for (char* c = t; *c; ++c) *c = Lower(*c);
                    change = true;
                }
                break;
            case kFixProperCase:
                if (character) {
                    FixupProperCase(t);
                    change = true;
                }
                break;
            case kFixRemovePunctuation:
                if (character && t[0] && FixupRemovePunctuation(t)) change = true;
                break;
            case kFixUpperCase:
                if (character) {
                    for (char* c = t; *c; ++c) *c = Upper(*c);
                    change = true;
                }
                break;
            default: break;
        }
        if (character) {
            size_t lead = std::strspn(t, " ");
            if (lead) std::memmove(t, t + lead, std::strlen(t + lead) + 1);
        }
    }
    return change ? kFixupChange : kFixupNothing;
}

namespace {

constexpr size_t kFixupWindow = 256 * 1024;  // bytes of records checked under one hold of the lock

// Fixes one record of a window, working in `w` (the table, or a copy of its record state for
// a thread): `raw` its bytes there, changed in place when its fixups change it. True when they
// did. `before` holds at least a working record.
bool FixWindowRecord(XDataBase& w, uint8_t* raw, int32_t record, const FixupEntry* list, int count, int dateOrder,
                     uint8_t* before) {
    const size_t len = w.dbf.header.recordLength;
    const size_t workLength = static_cast<size_t>(w.recordLength);
    std::memcpy(w.dbf.raw, raw, len);
    w.dbf.currentRecord = record;
    w.RawToWorking();
    std::memcpy(before, w.work, workLength);
    const std::vector<bool> blanks(w.workBlank, w.workBlank + w.dbf.fieldCount);
    const FixupOutcome o = FixupRecord(w, list, count, dateOrder);
    if (o == kFixupChange &&
        (std::memcmp(before, w.work, workLength) != 0 || !std::equal(blanks.begin(), blanks.end(), w.workBlank))) {
        // An edit keeps the record's deleted-flag byte as it is; only the fields changed are
        // written again.
        w.WorkingToRaw();
        if (std::memcmp(raw, w.dbf.raw, len) != 0) {
            std::memcpy(raw, w.dbf.raw, len);
            return true;
        }
    } else if (o == kFixupDelete) {
        raw[0] = '*';
        w.dbf.raw[0] = '*';
        return true;
    }
    return false;
}

// What a thread of a fixup run works in: a copy of the table's field table and record state
// (the working and raw records, the blank flags), never its files.
class FixupWorker {
  public:
    explicit FixupWorker(const XDataBase& table) : db_(std::make_unique<XDataBase>()) {
        XDataBase& w = *db_;
        w.flags = table.flags;
        w.fieldCount = table.fieldCount;
        w.recordLength = table.recordLength;
        w.textCodePage = table.textCodePage;
        std::copy(table.fields, table.fields + kMaxFields, w.fields);
        w.dbf = table.dbf;
        StrCopyN(w.dir, table.dir, sizeof w.dir - 1);
        StrCopyN(w.file, table.file, sizeof w.file - 1);
    }
    ~FixupWorker() {
        // No table is open in it: closing it touches nothing.
        db_->flags = 0;
        db_->dbf = {};
    }
    FixupWorker(const FixupWorker&) = delete;
    FixupWorker& operator=(const FixupWorker&) = delete;
    XDataBase& db() { return *db_; }

  private:
    std::unique_ptr<XDataBase> db_;
};

// The fixup run over a dBase table without indexes, in file order: a window of consecutive
// records is read, fixed and written under one hold of the table's lock, with one read of the
// window (which is also the check that no other program changed a record since) and one
// write per run of changed records. Other programs wait at most one window's time. On a
// large table the records of a window are fixed on several threads (a range each, every
// record as one thread fixes it, in a copy of the table's record state), the window as many
// times larger, and the stop is asked for before each window; the table's record state is
// then left as one thread leaves it (the last record fixed).
int16_t FixupWindows(XDataBase& db, const FixupEntry* list, int count, int dateOrder, StopPoll& stop) {
    TableHandle out;
    if (!db.OpenHandle(out, true)) return kMsgCantOpen;
    const size_t len = db.dbf.header.recordLength;
    const long start = db.dbf.header.headerLength;
    const int threads = ScanThreads(db.recordCount);
    const int32_t perWindow =
        static_cast<int32_t>(std::max<size_t>(1, kFixupWindow * static_cast<size_t>(threads) / len));
    std::vector<uint8_t> window(static_cast<size_t>(perWindow) * len);
    std::vector<uint8_t> before(sizeof db.work);
    std::vector<char> changed(static_cast<size_t>(perWindow));
    char path[kMaxPath];
    long done = 0;
    int16_t result = 0;
    bool stopped = false;

    // The threads of a large run: each waits for a window, fixes its range of it and says so.
    struct Helper {
        std::unique_ptr<FixupWorker> worker;
        std::vector<uint8_t> before;
        std::vector<uint8_t> lastOriginal;  // the bytes of the last record it fixed, as read
        int32_t last = -1;                  // that record's place in the window, -1 none
    };
    std::vector<Helper> helpers(static_cast<size_t>(threads > 1 ? threads : 0));
    for (size_t t = 1; t < helpers.size(); ++t) helpers[t].worker = std::make_unique<FixupWorker>(db);
    for (Helper& h : helpers) {
        h.before.resize(sizeof db.work);
        h.lastOriginal.resize(len);
    }
    int32_t windowFirst = 0, windowCount = 0;
    auto fixRange = [&](int t) {
        Helper& h = helpers[static_cast<size_t>(t)];
        XDataBase& w = t == 0 ? db : h.worker->db();
        const int32_t per = (windowCount + threads - 1) / threads;
        h.last = -1;
        for (int32_t i = std::min(windowCount, t * per); i < std::min(windowCount, (t + 1) * per); ++i) {
            uint8_t* raw = window.data() + static_cast<size_t>(i) * len;
            if (raw[0] == '*') continue;
            std::memcpy(h.lastOriginal.data(), raw, len);
            h.last = i;
            changed[static_cast<size_t>(i)] =
                FixWindowRecord(w, raw, windowFirst + i, list, count, dateOrder, h.before.data()) ? 1 : 0;
        }
    };
    // The case forms of the table's code page are made on first use: made here, before the
    // threads read them.
    CaseOfCodePage(db.CodePage());
    std::barrier sync(threads > 1 ? threads : 1);
    bool quit = false;
    std::vector<std::thread> pool;
    for (int t = 1; t < static_cast<int>(helpers.size()); ++t)
        pool.emplace_back([&, t] {
            for (;;) {
                sync.arrive_and_wait();
                if (quit) return;
                fixRange(t);
                sync.arrive_and_wait();
            }
        });

    for (int32_t first = 0; first < db.recordCount && result == 0 && !stopped; first += perWindow) {
        const int32_t n = std::min(perWindow, db.recordCount - first);
        const long offset = start + static_cast<long>(first) * static_cast<long>(len);
        if (threads > 1 && stop()) {
            stopped = true;
            break;
        }
        TableLock lock;
        db.LockTable(lock);
        // Another program may have rebuilt the table while the lock was free.
        if (!db.Files().Table(path) || !IsFileAt(out.file, path)) {
            result = EngineFileMessage(kMsgWriteError, db.file);
            break;
        }
        if (!ReadFileAt(out.file, offset, window.data(), static_cast<size_t>(n) * len)) {
            result = EngineFileMessage(kMsgReadError, db.file);
            break;
        }
        std::fill(changed.begin(), changed.end(), 0);
        int32_t i = 0;
        if (threads > 1) {
            windowFirst = first;
            windowCount = n;
            sync.arrive_and_wait();
            fixRange(0);
            sync.arrive_and_wait();
            // The table's record state as one thread leaves it: that of the window's last record
            // fixed, fixed again from its bytes as read.
            for (int t = threads - 1; t >= 0; --t) {
                const Helper& h = helpers[static_cast<size_t>(t)];
                if (h.last < 0) continue;
                if (t > 0) {
                    std::vector<uint8_t> again(h.lastOriginal);
                    FixWindowRecord(db, again.data(), first + h.last, list, count, dateOrder, before.data());
                }
                break;
            }
            i = n;
            done += n;
            db.ProgressCount("Fixup... [ %ld ]  Esc to Stop", done - done % 10);
        }
        for (; threads == 1 && i < n; ++i) {
            if (stop()) {
                stopped = true;
                break;
            }
            uint8_t* raw = window.data() + static_cast<size_t>(i) * len;
            if (raw[0] != '*')
                changed[static_cast<size_t>(i)] =
                    FixWindowRecord(db, raw, first + i, list, count, dateOrder, before.data()) ? 1 : 0;
            if (++done % 10 == 0) db.ProgressCount("Fixup... [ %ld ]  Esc to Stop", done);
        }
        // One write per run of changed records, of what was checked before a stop.
        for (int32_t a = 0; a < i && result == 0;) {
            if (!changed[static_cast<size_t>(a)]) {
                ++a;
                continue;
            }
            int32_t b = a;
            while (b < i && changed[static_cast<size_t>(b)]) ++b;
            if (!WriteFileAt(out.file, offset + static_cast<long>(a) * static_cast<long>(len),
                             window.data() + static_cast<size_t>(a) * len, static_cast<size_t>(b - a) * len))
                result = EngineFileMessage(kMsgWriteError, db.file);
            else if (!db.StampWriteDate(out.file))
                result = EngineFileMessage(kMsgWriteError, db.file);
            a = b;
        }
    }
    if (!pool.empty()) {
        quit = true;
        sync.arrive_and_wait();
        for (std::thread& t : pool) t.join();
    }
    XDataBase::CloseHandle(out);
    return result;
}

}  // namespace

int16_t engine::ApplyFixups(XDataBase& db, const FixupEntry* list, int count, int dateOrder) {
    db.LoadWaitingKeys();
    if (db.ReadOnly()) return 0;
    if (!(db.flags & (kIsCsv | kIsFlb | kIsDbf))) return -1;
    // A value that is no value of its field (a date that is no calendar day, a number with
    // letters) would be stored as something else: the run is refused before it starts.
    std::string problem;
    if (!FixupValuesValid(db, list, count, dateOrder, &problem)) {
        problem = "The fixup cannot be applied: " + problem + ".\n\nNothing was changed.";
        EngineReporter().ShowMessage(0, problem.c_str());
        return -1;
    }
    // A CSV text field is first made as wide as the values the run may put in it (a CSV file
    // has no widths), so that none is cut.
    for (int e = 0; db.IsKind(kIsCsv) && e < count; ++e) {
        const FixupEntry& entry = list[e];
        const bool change = entry.command == kFixChangeTo || entry.command == kFixChangeToIf ||
                            entry.command == kFixChangeToIfBlank || entry.command == kFixChangeToIfNot;
        if (!change || entry.field < 0 || entry.field >= db.fieldCount) continue;
        const int16_t r = WidenTextField(db, entry.field, static_cast<int>(strnlen(entry.newValue, 0xFFFF)));
        if (r > 1) return r;
    }
    if (db.IsKind(kIsDbf) && !db.IsKind(kIsIndexed)) {
        db.BeginWait();
        StopPoll stop(StopKind::kEscOrClick);
        const int16_t result = FixupWindows(db, list, count, dateOrder, stop);
        // The last record fixed stays current, as it does after a walk with Navigate.
        db.Progress("");
        db.EndWait();
        return result;
    }
    // Reads go through one handle, writes through another: a write never costs the reads
    // their buffer. Records in index order are read with a small buffer.
    TableHandle in, out;
    if (db.IsKind(kIsDbf)) {
        if (!db.OpenHandle(out, true)) return kMsgCantOpen;
        if (!db.OpenHandle(in, false)) {
            XDataBase::CloseHandle(out);
            return kMsgCantOpen;
        }
        if (db.CurrentSlot()) std::setvbuf(in.file, nullptr, _IOFBF, 4096);
    }
    // Keys rewritten in place go to their files together at the end.
    std::vector<std::pair<int16_t, ListNode*>> keys;
    if (db.IsKind(kIsIndexed)) db.indexes.deferredKeys = &keys;
    TableHandle* reader = db.IsKind(kIsDbf) ? &in : nullptr;
    TableHandle* writer = db.IsKind(kIsDbf) ? &out : nullptr;
    db.BeginWait();
    StopPoll stop(StopKind::kEscOrClick);
    std::vector<uint8_t> before(sizeof db.work);
    const size_t length = static_cast<size_t>(db.recordLength);
    long done = 0;
    bool wrote = false;
    int16_t result = 0;
    // Writes are made in windows of about 20 ms under one hold of the table's lock, instead of a
    // lock and unlock for every record; other programs wait at most that long.
    TableLock batch;
    DWORD batchStart = 0;
    // The keys of a window's records are written before its lock is let go, and the index
    // files bear the changing mark while the window's records are ahead of their keys: a run
    // stopped half-way (a kill) is found out when the table is opened next, and its indexes
    // are built again then, instead of answering from the old keys.
    bool marked = false;
    auto endWindow = [&]() -> int16_t {
        int16_t k = 0;
        if (!keys.empty()) {
            k = WriteDeferredKeys(db, keys);
            keys.clear();
        }
        if (marked && k == 0) engine::MarkIndexesChanging(db, false);
        marked = false;
        return k;
    };
    auto holdTable = [&]() -> int16_t {
        if (!db.IsKind(kIsDbf)) return 0;
        DWORD now = GetTickCount();
        if (batch.Held() && now - batchStart < 20) return 0;
        if (batch.Held()) {
            const int16_t k = endWindow();
            batch.Release();
            if (k) return k;
        }
        if (!db.LockTable(batch)) return 0;
        batchStart = now;
        char path[kMaxPath];
        // Another program may have rebuilt the table while the lock was free.
        if (!db.Files().Table(path) || !IsFileAt(out.file, path)) return EngineFileMessage(kMsgWriteError, db.file);
        if (db.IsKind(kIsIndexed)) {
            marked = true;
            if (!engine::MarkIndexesChanging(db, true)) return EngineFileMessage(kMsgWriteError, db.file);
        }
        return 0;
    };
    for (int16_t r = db.Navigate(kNavFirst, reader); r == 0 && !stop(); r = db.Navigate(kNavNext, reader)) {
        if (!db.IsDeleted()) {
            std::memcpy(before.data(), db.work, length);
            const std::vector<bool> blanks(db.workBlank, db.workBlank + (db.IsKind(kIsDbf) ? db.dbf.fieldCount : 0));
            FixupOutcome o = FixupRecord(db, list, count, dateOrder);
            int16_t w = 0;
            if (o == kFixupChange || o == kFixupDelete) {
                if (int16_t held = holdTable()) {
                    result = held;
                    break;
                }
            }
            // A record the fixups left as it was is not rewritten.
            if (o == kFixupChange && (std::memcmp(before.data(), db.work, length) != 0 ||
                                      !std::equal(blanks.begin(), blanks.end(), db.workBlank))) {
                w = db.WriteRecord(kWriteUpdate, writer);
                wrote = true;
            } else if (o == kFixupDelete) {
                w = db.WriteRecord(kWriteDelete, writer);
                wrote = true;
            }
            if (w != 0) {
                result = w > 0 ? w : 0;
                break;
            }
            if (wrote) TestKillPoint("fixup-record");
        }
        if (++done % 10 == 0) db.ProgressCount("Fixup... [ %ld ]  Esc to Stop", done);
    }
    XDataBase::CloseHandle(in);
    XDataBase::CloseHandle(out);
    db.indexes.deferredKeys = nullptr;
    {
        const int16_t k = endWindow();
        if (k && !result) result = k;
    }
    batch.Release();
    if (db.InMemory() && wrote) db.flags |= kModified;
    db.Progress("");
    db.EndWait();
    return result;
}

int16_t XDataBase::ApplyFixups(const FixupEntry* list, int count, int dateOrder) {
    return engine::ApplyFixups(*this, list, count, dateOrder);
}
