// The query options: taken from the command line, turned into the fields' query conditions
// and run on the table.
#include "cli/query_option.h"

#include <strings.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/index/keys.h"
#include "engine/operations/query.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

// The match is exact and case-sensitive. CliApplyQuery relies on this check: for a numeric field
// it reads an operator that is neither <= nor = as >=.
bool KnownOp(const std::string& op) {
    return op == "begins" || op == "contains" || op == "<=" || op == "=" || op == ">=";
}

// Both texts are passed to every format, which may use none, one or two %s; printf ignores the
// surplus. Handing the status back lets callers report and return in one statement.
int Fail(int status, const char* format, const std::string& a = "", const std::string& b = "") {
    std::fprintf(stderr, "tabulor-cli: ");
    std::fprintf(stderr, format, a.c_str(), b.c_str());
    std::fprintf(stderr, "\n");
    return status;
}

// The type a query tests the field's values as: the key type on a dBase table (queries work
// on the indexes there), the field type on an in-memory table. 0 when it cannot be indexed.
uint16_t TestedType(const XDataBase& db, int field) {
    if (db.InMemory()) return db.Field(field).type;
    KeySpec spec;
    // The width is the one CliEnsureIndex gives BuildIndex, so the key type found here matches the
    // index it would build.
    return KeySpecFor(db.Field(field).type, db.Field(field).sourceWidth + 1, &spec) ? spec.keyType : 0;
}

// A number or a date of the query value; false when it is neither.
bool NumberOfValue(uint16_t type, const std::string& text, double* out) {
    if (IsDateType(type)) {
        int32_t d = PackedDateOfText(text.c_str());
        *out = d;
        // A packed date of 0 means the text was no date, so 0 never becomes a query value.
        return d != 0;
    }
    const char* s = text.c_str();
    char* end = nullptr;
    *out = std::strtod(s, &end);
    while (end && *end == ' ') ++end;
    // The whole text must be used up, apart from trailing spaces: "12 " passes, "12x" leaves the
    // x, and an empty text leaves end at s.
    return end && end != s && *end == 0;
}

// Whether an index file's header still covers the table (same name and record count); one
// left from before records were appended is built again rather than refused.
bool IndexFileFits(const XDataBase& db, const char* path) {
    FILE* f = platform::OpenFile(path, "rb");
    if (!f) return false;
    IndexHeader h;
    const bool read = std::fread(&h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    // A file too short to hold a header counts as not fitting, which makes CliEnsureIndex build
    // the index again.
    if (!read) return false;
    return std::memcmp(h.magic, "XB32", 4) == 0 && HeaderNamesTable(h, db.File()) && h.records == db.RecordCount();
}

}  // namespace

int CliTakeQuery(CliContext& c, QueryRequest& q) {
    q.dateType = c.dateType;
    // The index moves on only past other words. After a condition is erased, the next word has
    // slid into place i and is looked at in turn.
    for (size_t i = 0; i < c.rest.size();) {
        if (c.rest[i] != "--where") {
            ++i;
            continue;
        }
        // The last of the three words is at i + 3, which must exist: with --where at 0, four words
        // are enough and three are not.
        if (i + 3 >= c.rest.size()) {
            c.bad = true;
            return c.Usage("--where takes three words: FIELD OP VALUE");
        }
        QueryCondition w{c.rest[i + 1], c.rest[i + 2], c.rest[i + 3]};
        if (!KnownOp(w.op)) {
            c.bad = true;
            return c.Usage(("unknown operator '" + w.op + "' (begins, contains, <=, = or >=)").c_str());
        }
        q.where.push_back(w);
        c.rest.erase(c.rest.begin() + static_cast<long>(i), c.rest.begin() + static_cast<long>(i) + 4);
    }
    // The flags are taken after the conditions, so a VALUE spelled like a flag, as in --where NAME
    // = --not, has already left the list as a value.
    q.negate = c.TakeFlag("--not");
    q.deletedOnly = c.TakeFlag("--deleted-only");
    q.notDeleted = c.TakeFlag("--not-deleted");
    q.invert = c.TakeFlag("--invert");
    if (q.deletedOnly && q.notDeleted) {
        c.bad = true;
        return c.Usage("--deleted-only and --not-deleted exclude each other");
    }
    return kCliDone;
}

// An index already open is left alone. Otherwise the file is loaded if its header fits the table,
// and in every other case the index is built. A wrong table kind or field number is refused
// without a message.
int CliEnsureIndex(XDataBase& db, int field, int dateType) {
    if (!db.IsKind(kIsDbf) || field < 0 || field >= db.FieldCount()) return kCliRefused;
    if (db.IndexOf(field)) return kCliDone;
    // Loading or building can change the current order, so it is noted first and put back at the
    // end. A value of 0 or less means there was no index order to restore.
    const int16_t keep = db.CurrentIndex();
    const std::string indexName = db.Files().IndexName(field);
    char path[kMaxPath];
    int16_t r;
    if (db.Files().Beside(indexName.c_str(), path) && platform::FileExists(path) && IndexFileFits(db, path)) {
        r = db.LoadIndexFile(db.Dir(), indexName.c_str(), dateType);
    } else {
        r = db.BuildIndex(field, db.Field(field).sourceWidth + 1, !db.ReadOnly());
        if (r < 0)
            return Fail(kCliRefused, "field '%s' cannot be indexed%s", db.Field(field).name,
                        db.ReadOnly() ? " (read-only table)" : "");
    }
    // A positive result means the engine has already shown its own message, so none is added. A
    // failed build has returned above, which leaves a negative result here to a failed load.
    if (r > 0) return kCliEngineMessage;
    if (r < 0) return Fail(kCliRefused, "the index of '%s' cannot be loaded", db.Field(field).name);
    // The order the table had stays.
    if (keep > 0) db.UseIndex(keep);
    return kCliDone;
}

// Works in three steps: group the conditions by field, check and store each field's group, then
// set the order and the deleted filters and run the query. RunQuery reads what was stored in the
// table, so all of that must come before it.
int CliApplyQuery(XDataBase& db, const QueryRequest& q) {
    if (q.Empty()) return kCliDone;
    if (!db.InMemory() && !db.IsKind(kIsDbf)) return Fail(kCliRefused, "no table open");

    // Conditions by field, in the order given.
    std::map<int, std::vector<const QueryCondition*>> byField;
    for (const QueryCondition& w : q.where) {
        int f = CliFindField(db, w.field);
        if (f < 0) return Fail(kCliUsage, "no field '%s'", w.field);
        byField[f].push_back(&w);
    }
    for (auto& [f, list] : byField) {
        FieldDef::Conditions& fd = db.FieldConditions(f);
        const char* name = db.Field(f).name;
        const uint16_t type = TestedType(db, f);
        if (type == 0) return Fail(kCliUsage, "field '%s' cannot be queried (it cannot be indexed)", name);
        if (list.size() > 2) return Fail(kCliUsage, "more than two conditions on '%s'", name);
        // An entry in byField is made only together with its first condition, so list[0] always
        // exists.
        if (IsTextType(type)) {
            const QueryCondition& w = *list[0];
            if (list.size() > 1) return Fail(kCliUsage, "one text condition per field ('%s')", name);
            if (w.op != "begins" && w.op != "contains")
                return Fail(kCliUsage, "'%s' is a text field: use begins or contains", name);
            std::string value, problem;
            if (!CliTableText(db, w.value, value, problem))
                return Fail(kCliUsage, "the text for '%s': %s", name, problem);
            // The length is measured on the converted text, in bytes, and one byte of the buffer
            // is kept for the ending zero.
            if (value.size() > sizeof fd.queryText - 1)
                return Fail(kCliUsage, "the text for '%s' is longer than 31 characters", name);
            std::memset(fd.queryText, 0, sizeof fd.queryText);
            std::memcpy(fd.queryText, value.data(), value.size());
            if (w.op == "contains") {
                // Values are lower-cased for a substring match: so is the text.
                for (char* p = fd.queryText; *p; ++p)
                    *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
                fd.queryOptions = kQueryContains;
            } else {
                fd.queryOptions = kQueryBegins;
            }
        } else {
            uint32_t options = 0;
            double numbers[2] = {0, 0};
            for (size_t k = 0; k < list.size(); ++k) {
                const QueryCondition& w = *list[k];
                if (w.op == "begins" || w.op == "contains")
                    return Fail(kCliUsage, "'%s' is not a text field: use <=, = or >=", name);
                if (!NumberOfValue(type, w.value, &numbers[k]))
                    return Fail(kCliUsage,
                                IsDateType(type) ? "'%s' is not a date (year/month/day) for '%s'"
                                                 : "'%s' is not a number for '%s'",
                                w.value, name);
                uint32_t bit = w.op == "<=" ? kQueryLe1 : w.op == "=" ? kQueryEq1 : kQueryGe1;
                // The second condition uses the same bits four places higher, which relies on
                // kQueryLe2 and kQueryGe2 being the first set shifted by 4. For >= 10 and then <=
                // 20 the result is kQueryGe1 | kQueryLe2, with number1 10 and number2 20.
                options |= k == 0 ? bit : bit << 4;
            }
            // The order given decides the form: >= first is the range, <= first is the outside of
            // it. Other pairs, such as two = conditions, are refused.
            if (list.size() == 2 && options != (kQueryGe1 | kQueryLe2) && options != (kQueryLe1 | kQueryGe2))
                return Fail(kCliUsage,
                            "two conditions on '%s' must be >= and <= (inside a range) or <= and >= (outside it)",
                            name);
            fd.queryOptions = options;
            fd.number1 = numbers[0];
            fd.number2 = numbers[1];
        }
        // The bit goes to each field that has a condition; --not without --where finds no field to
        // mark.
        if (q.negate) fd.queryOptions |= kQueryNot;
    }

    // A dBase table is queried through the indexes open (an XDB descriptor's, --index); the
    // conditions on other fields are tested on the records, read once. Nothing is written.
    if (db.IsKind(kIsDbf) && db.HasFieldIndex() && !db.InIndexOrder()) {
        // An index is numbered one above its field, so this takes the first one that UseIndex
        // accepts.
        for (int f = 0; f <= db.FieldCount(); ++f)
            if (db.UseIndex(static_cast<int16_t>(f + 1))) break;
    }
    if (q.deletedOnly) db.SetFlags(kShowDeletedOnly, true);
    if (q.notDeleted) db.SetFlags(kShowNotDeleted, true);
    int16_t r = db.RunQuery();
    if (r > 0) return kCliEngineMessage;
    if (r < 0) return Fail(kCliRefused, "the table cannot be queried (it needs at least 2 records)");
    if (q.invert && db.InvertQuery() != 0) return Fail(kCliRefused, "no query to invert");
    // The engine can show a message and still return 0. The flag is never reset, so a message from
    // earlier in the run counts too.
    return CliMessageShown() ? kCliEngineMessage : kCliDone;
}
