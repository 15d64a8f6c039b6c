// XDB descriptors: the text file that binds a dBase table to its index files, its unique
// field and its relations to other tables.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/formats/safewrite.h"
#include "engine/index/indexfile.h"
#include "engine/index/waitingkeys.h"
#include "engine/messages.h"
#include "engine/reporter.h"
#include "engine/sharing/filelock.h"
#include "engine/sharing/heldmessages.h"
#include "engine/xdatabase.h"
#include "util/csvsplit.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

constexpr int kMaxValues = 64;
constexpr int kValueLength = 255;

// One line of the file, split into its key and values.
struct XdbLine {
    char text[260];
    CsvPair pairs[kMaxValues];
    int count = 0;

    bool Value(int index, char* out) const {
        // Values start after the key's '='.
        const char* list = std::strchr(text, '=');
        if (!list) return false;
        ++list;
        return CsvField(list, pairs, count, index, out, kValueLength + 1) == 0;
    }
    void Split() {
        const char* list = std::strchr(text, '=');
        count = list ? SplitCsv(list + 1, pairs, kMaxValues) : 0;
    }
    std::string Upper() const {
        char upper[260];
        StrCopyN(upper, text, 259);
        StrUpper(upper);
        return upper;
    }
};

// Reads the next meaningful line: trailing line ends and blanks cut, empty lines and comments
// ('*' or ';') skipped. A line longer than 256 characters is cut and its rest dropped.
bool NextLine(FILE* f, XdbLine& line) {
    for (;;) {
        if (!std::fgets(line.text, 258, f)) return false;
        size_t n = std::strlen(line.text);
        if (n > 0 && line.text[n - 1] != '\n' && !std::feof(f)) {
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {}
        }
        if (n > 256) line.text[n = 256] = 0;
        while (n > 0 && (line.text[n - 1] == '\n' || line.text[n - 1] == '\r' || line.text[n - 1] == ' ' ||
                         line.text[n - 1] == '\t'))
            line.text[--n] = 0;
        if (n == 0 || line.text[0] == '*' || line.text[0] == ';') continue;
        line.Split();
        return true;
    }
}

bool StartsWith(const char* text, const char* key) { return std::strncmp(text, key, std::strlen(key)) == 0; }

// Names in a descriptor are plain (see PlainName): without their extension.
std::string BaseOf(const char* name) { return TableFiles::WithoutExtension(name); }

// A file named by a descriptor must lie in the descriptor's own directory: no separators,
// no parent references.
bool PlainName(const char* name) {
    return name[0] && !std::strchr(name, '/') && !std::strchr(name, '\\') && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0 && !std::strstr(name, "..");
}

// True when dir/name exists and its real location is directly inside dir's real location.
bool InDirectory(const char* dir, const char* name) {
    char path[kMaxPath];
    if (!TableFiles::Join(dir, name, path)) return false;
    char* real = realpath(platform::ResolvePath(path).c_str(), nullptr);
    char* base = realpath(platform::ResolvePath(dir).c_str(), nullptr);
    bool inside = false;
    if (real && base) {
        std::string r = real;
        size_t slash = r.find_last_of('/');
        inside = slash != std::string::npos && r.substr(0, slash == 0 ? 1 : slash) == base;
    }
    std::free(real);
    std::free(base);
    return inside;
}

// Descriptors being read, outermost first: a relation back to one of them would open tables
// without end (A relates to B, B to A), so it is refused like a bad file name.
std::vector<std::string>& OpeningChain() {
    static std::vector<std::string> chain;
    return chain;
}

std::string RealPathOf(const char* path) {
    char* real = realpath(platform::ResolvePath(path).c_str(), nullptr);
    std::string out = real ? real : path;
    std::free(real);
    return out;
}

struct ChainEntry {
    explicit ChainEntry(const char* path) { OpeningChain().push_back(RealPathOf(path)); }
    ~ChainEntry() { OpeningChain().pop_back(); }
};

bool BeingOpened(const char* dir, const char* name) {
    char path[kMaxPath];
    if (!TableFiles::Join(dir, name, path)) return false;
    const std::string real = RealPathOf(path);
    for (const std::string& p : OpeningChain())
        if (p == real) return true;
    return false;
}

bool UniqueTypeOk(const FieldDef& f) { return f.type == kLongInt || (f.type == kDouble && f.decimals == 0); }

}  // namespace

int16_t XDataBase::ReadXdb(const char* dirName, const char* name, int dateType) {
    GivenFile given;
    if (!given.Exists(dirName, name)) return -1;
    const char* d = given.dir;
    FILE* f = platform::OpenFile(given.path, "r");
    if (!f) return EngineFileMessage(kMsgCantOpen, given.name);
    ChainEntry opening(given.path);
    char xdbDir[kMaxPath];
    StrCopyN(xdbDir, d[0] ? d : ".", kMaxPath - 1);

    XdbLine line;
    char value[kValueLength + 1], second[kValueLength + 1], third[kValueLength + 1];
    int currentIndex = 0;
    // From the dBase header to the last index header everything is read under the table's
    // shared lock, so that no other program is half way through an append meanwhile; the
    // keys are read after it is let go (before any related table is opened).
    TableLock shared;
    std::optional<HeldMessages> held;  // messages shown while the lock is held wait for its end
    struct Pending {
        PendingKeys keys;
        std::string line;
    };
    std::vector<Pending> pending;
    auto dropPending = [&]() {
        for (Pending& p : pending)
            if (p.keys.file) std::fclose(p.keys.file);
        pending.clear();
        shared.Release();
        held.reset();
    };
    auto closeWith = [&](int16_t code, bool message, bool withLine, const std::string* text = nullptr) -> int16_t {
        std::fclose(f);
        dropPending();
        flags &= ~kModified;
        CloseTable(false);
        if (message) {
            if (text)
                EngineMessage(code, text->c_str());
            else if (withLine)
                EngineMessage(code, line.Upper().c_str());
            else
                EngineMessage(code);
        }
        return code;
    };
    auto relationError = [&](int16_t code) -> int16_t {
        closeWith(code, true, code != kMsgNoMemory);
        return -1;
    };
    // Opens the dBase file under the shared lock of the file the name holds.
    auto openTable = [&](const char* dbfName) -> bool {
        char tablePath[kMaxPath];
        if (TableFiles::Join(xdbDir, dbfName, tablePath) && shared.Take(tablePath, sizeof(DbfHeader), true))
            held.emplace();
        if (OpenDbf(xdbDir, dbfName, dateType) != 0) return false;
        NoteTableFile(shared.file());
        return true;
    };
    // Lets the lock go and reads the keys of the index files checked under it.
    auto readPending = [&]() -> int16_t {
        shared.Release();
        held.reset();
        // The indexes read as they are first, then those built again from the table (a build
        // takes up the records appended meanwhile into the indexes read already).
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < pending.size(); ++i) {
                if (pending[i].keys.rebuild != (pass == 1) || (!pending[i].keys.file && !pending[i].keys.rebuild))
                    continue;
                // Keys are read when first needed; those that cannot wait are read now.
                if (engine::KeepKeysWaiting(*this, pending[i].keys) ||
                    engine::ReadPendingKeys(*this, pending[i].keys) == 0)
                    continue;
                std::string text = pending[i].line;
                return closeWith(kMsgXdbBadIndex, true, true, &text);
            }
        pending.clear();
        return 0;
    };

    // A descriptor starts with its section head: any other text file is refused, never read
    // as a descriptor without a table.
    auto refuse = [&](const char* why) -> int16_t {
        char upper[kMaxPath], text[kMaxPath + 128];
        StrCopyN(upper, given.name, kMaxPath - 1);
        StrUpper(upper);
        std::snprintf(text, sizeof text, "%s\n\n[ %s ] %s", EngineMessageFormat(kMsgCorrupted), upper, why);
        EngineReporter().ShowMessage(kMsgCorrupted, text);
        return kMsgCorrupted;
    };
    if (!NextLine(f, line)) {
        std::fclose(f);
        return refuse("is empty: it names no dBase table");
    }
    if (strcasecmp(line.text, "[XDataBase]") != 0) {
        std::fclose(f);
        return refuse("is not an XDB file: it does not begin with [XDataBase]");
    }
    while (NextLine(f, line)) {
        const char* t = line.text;
        if (StartsWith(t, "dBase=")) {
            dropPending();
            flags &= ~kModified;
            CloseTable(false);
            if (!line.Value(0, value) || !PlainName(value) || !openTable(value))
                return closeWith(kMsgXdbBadDbf, true, true);
            currentIndex = 0;
        } else if (StartsWith(t, "Index=")) {
            bool haveField = line.Value(0, value);
            int field = haveField && IsKind(kIsDbf) ? FindField(value) : -1;
            bool ok = line.Value(1, second) && PlainName(second);
            if (ok && !IsKind(kIsDbf)) {
                // No table yet: the index file's base name names it.
                std::string dbfName = BaseOf(second) + ".DBF";
                ok = openTable(dbfName.c_str());
                if (ok && haveField) field = FindField(value);
            }
            if (ok) ok = strcasecmp(BaseOf(second).c_str(), BaseOf(file).c_str()) == 0;
            Pending p;
            if (ok) ok = engine::LoadIndexFile(*this, xdbDir, second, dateType, &p.keys) == 0;
            if (!ok) return closeWith(kMsgXdbBadIndex, true, true);
            if (p.keys.file || p.keys.rebuild) {
                // A second line for the same field replaced the first one's slot.
                for (size_t i = 0; i < pending.size(); ++i)
                    if (pending[i].keys.slot == p.keys.slot) {
                        if (pending[i].keys.file) std::fclose(pending[i].keys.file);
                        pending.erase(pending.begin() + static_cast<long>(i));
                        break;
                    }
                p.line = line.Upper();
                pending.push_back(std::move(p));
            }
            if (field >= 0 && currentIndex == 0) currentIndex = field + 1;
        } else if (StartsWith(t, "Index_Width=")) {
            if (line.Value(0, value)) indexWidth = static_cast<int16_t>(std::atoi(value));
        } else if (StartsWith(t, "Unique_Field=")) {
            int field = line.Value(0, value) ? FindField(value) : -1;
            if (field < 0 || field >= dbf.fieldCount) {
                EngineMessage(kMsgXdbBadUnique, line.Upper().c_str());
                uniqueField = 0;
                nextUnique = 0;
            } else if (!UniqueTypeOk(fields[field])) {
                EngineMessage(kMsgXdbUniqueType, line.Upper().c_str());
                uniqueField = 0;
                nextUnique = 0;
            } else {
                uniqueField = static_cast<int16_t>(field + 1);
                nextUnique = line.Value(1, second) ? static_cast<int32_t>(std::atol(second)) : 0;
            }
        } else if (StartsWith(t, "Relation=") && IsKind(kIsIndexed)) {
            if (int16_t r = readPending(); r != 0) return r;
            int field = line.Value(0, value) ? FindField(value) : -1;
            if (field < 0 || field >= dbf.fieldCount) return relationError(kMsgXdbBadField);
            bool named = line.Value(1, second);
            if (!line.Value(2, third) || !PlainName(third)) return relationError(kMsgXdbBadPath);
            IndexSlot& slot = indexes.slots[field];
            StrCopyN(slot.relXdb, third, kMaxPath - 1);
            XDataBase* related = new (std::nothrow) XDataBase();
            if (!related) return relationError(kMsgNoMemory);
            related->progressSink = progressSink;
            related->openingReadOnly = openingReadOnly;  // a repair writes nothing then either
            delete slot.related;
            slot.related = related;
            // The related descriptor must lie in this one's directory, also once links are followed.
            if (!InDirectory(xdbDir, third) || BeingOpened(xdbDir, third) ||
                related->ReadXdb(xdbDir, third, kDateLong) != 0)
                return relationError(kMsgXdbBadPath);
            int relField = named ? related->FindField(second) : -1;
            if (relField < 0 || relField >= related->dbf.fieldCount) return relationError(kMsgXdbBadRelated);
            slot.relField = static_cast<int16_t>(relField + 1);
            const IndexSlot& other = related->indexes.slots[relField];
            uint16_t ownType = fields[field].type == kDateChar ? static_cast<uint16_t>(kDateLong) : fields[field].type;
            if (!other.InUse() || other.header.keyType != ownType) return relationError(kMsgXdbTypeMismatch);
        }
    }
    if (int16_t r = readPending(); r != 0) return r;
    std::fclose(f);
    // An empty descriptor (or one naming no table) is not a missing file.
    if (!IsKind(kIsDbf)) return refuse("names no dBase table");
    // The descriptor read is the one written back (next unique number, indexes), whatever its
    // name.
    StrCopyN(xdbFile, given.name, kMaxPath - 1);
    if (currentIndex > 0 && indexes.slots && indexes.slots[currentIndex - 1].InUse()) {
        indexes.currentIndex = static_cast<int16_t>(currentIndex);
        Navigate(kNavFirst);
    }
    return IsKind(kIsDbf) ? 0 : -1;
}

int16_t XDataBase::WriteXdb() {
    if (!HasFieldIndex()) return -1;
    const std::string name = XdbFileName();
    // Other programs append to the table and move the descriptor's next number on: it is
    // rewritten under the table's lock and never with a number below the one it holds for
    // the same field (a copy closing with an older number would hand out numbers twice).
    TableLock lock;
    LockTable(lock);
    // Other copies of the table may have added indexes since this one read the descriptor: the
    // file is read again under the lock and an index it names that this copy neither holds nor
    // removed is kept (while its file is there), so that no copy drops another's index.
    std::vector<std::string> kept(static_cast<size_t>(std::max<int16_t>(dbf.fieldCount, 0)));
    if (FILE* old = Files().OpenBeside(name.c_str(), "r")) {
        XdbLine line;
        char value[kValueLength + 1], second[kValueLength + 1];
        bool uniqueSeen = false;
        while (NextLine(old, line)) {
            if (StartsWith(line.text, "Index=")) {
                const int field = line.Value(0, value) ? FindField(value) : -1;
                if (field < 0 || field >= dbf.fieldCount || indexes.slots[field].InUse() ||
                    indexes.slots[field].dropped || !line.Value(1, second) || !PlainName(second) ||
                    strcasecmp(BaseOf(second).c_str(), BaseOf(file).c_str()) != 0 || !Files().ExistsBeside(second))
                    continue;
                kept[static_cast<size_t>(field)] = second;
            } else if (StartsWith(line.text, "Unique_Field=") && !uniqueSeen) {
                uniqueSeen = true;
                if (uniqueField > 0 && uniqueField <= fieldCount && line.Value(0, value) &&
                    strcasecmp(value, fields[uniqueField - 1].name) == 0 && line.Value(1, second)) {
                    const long onDisk = std::atol(second);
                    if (onDisk > nextUnique && onDisk <= 0x7FFFFFFF) nextUnique = static_cast<int32_t>(onDisk);
                }
            }
        }
        std::fclose(old);
    }
    std::string text = "[XDataBase]\n\n";
    char line[1024];
    std::snprintf(line, sizeof line, "dBase=\"%s\"\n\n", file);
    text += line;
    for (int i = 0; i < dbf.fieldCount; ++i)
        if (indexes.slots[i].InUse() || !kept[static_cast<size_t>(i)].empty()) {
            std::snprintf(line, sizeof line, "Index=\"%s\",\"%s\"\n", fields[i].name,
                          indexes.slots[i].InUse() ? indexes.slots[i].file : kept[static_cast<size_t>(i)].c_str());
            text += line;
        }
    text += "\n";
    std::snprintf(line, sizeof line, "Index_Width=\"%d\"\n\n", indexWidth);
    text += line;
    if (uniqueField > 0 && uniqueField <= fieldCount) {
        std::snprintf(line, sizeof line, "Unique_Field=\"%s\",\"%ld\"\n\n", fields[uniqueField - 1].name,
                      static_cast<long>(nextUnique));
        text += line;
    }
    for (int i = 0; i < dbf.fieldCount; ++i) {
        const IndexSlot& s = indexes.slots[i];
        if (s.related && s.relField > 0 && s.relField <= s.related->fieldCount) {
            std::snprintf(line, sizeof line, "Relation=\"%s\",\"%s\",\"%s\"\n", fields[i].name,
                          s.related->fields[s.relField - 1].name, s.relXdb);
            text += line;
        }
    }
    text += "\n";
    // A file that says this already is left as it is (an append to a table with several
    // indexes asks once per index, and each replacement waits for the disk).
    if (FILE* same = Files().OpenBeside(name.c_str(), "rb")) {
        std::string now(text.size() + 1, '\0');
        const size_t got = std::fread(now.data(), 1, now.size(), same);
        std::fclose(same);
        if (got == text.size() && now.compare(0, got, text) == 0) return 0;
    }
    // Other programs read this file (the unique number): it is replaced whole, never seen half
    // written.
    char path[kMaxPath];
    ReplacingFile out;
    if (!Files().Beside(name.c_str(), path) || !out.Open(platform::ResolvePath(path).c_str(), 0)) {
        EngineFileMessage(kMsgCantOpen, name.c_str());
        return 1;
    }
    if (!out.Write(text.data(), text.size()) || !out.Commit()) {
        EngineFileMessage(kMsgWriteError, name.c_str());
        return 1;
    }
    return 0;
}

int16_t XDataBase::RereadUniqueField() {
    if (!IsKind(kIsDbf)) return -1;
    const std::string name = XdbFileName();
    FILE* f = Files().OpenBeside(name.c_str(), "r");
    if (!f) return EngineFileMessage(kMsgCantOpen, name.c_str());
    XdbLine line;
    char value[kValueLength + 1], second[kValueLength + 1];
    int16_t result = 0;
    while (NextLine(f, line)) {
        if (!StartsWith(line.text, "Unique_Field=")) continue;
        int field = line.Value(0, value) ? FindField(value) : -1;
        if (field < 0 || field >= dbf.fieldCount) {
            result = EngineMessage(kMsgXdbBadUnique, line.Upper().c_str());
            uniqueField = 0;
            nextUnique = 0;
        } else {
            uniqueField = static_cast<int16_t>(field + 1);
            nextUnique = line.Value(1, second) ? static_cast<int32_t>(std::atol(second)) : 0;
        }
        break;
    }
    std::fclose(f);
    return result;
}
