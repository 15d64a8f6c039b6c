// Browsing in index order from the command line.
#include "cli/index_option.h"

#include <cstdio>
#include <cstring>

#include "util/paths.h"
#include "util/strings.h"

std::string CliTakeIndex(CliContext& c) {
    std::string field;
    if (!c.TakeOption("--index", field)) field.clear();
    return field;
}

int CliApplyIndex(XDataBase& db, const std::string& name, const CliContext& c) {
    if (name.empty()) return kCliDone;
    if (!db.IsKind(kIsDbf)) {
        std::fprintf(stderr, "tabulor-cli: --index needs a dBase table\n");
        return kCliRefused;
    }
    int field = db.FindField(name.c_str());
    if (field < 0) {
        std::fprintf(stderr, "tabulor-cli: no field '%s'\n", name.c_str());
        return kCliUsage;
    }
    char base[kMaxPath], indexName[kMaxPath], d[kMaxPath], n[kMaxPath], path[kMaxPath];
    StrCopyN(base, db.file, kMaxPath - 1);
    if (char* dot = std::strrchr(base, '.')) *dot = 0;
    std::snprintf(indexName, sizeof indexName, "%.240s.X%02d", base, field);
    StrCopyN(d, db.dir, kMaxPath - 1);
    StrCopyN(n, indexName, kMaxPath - 1);
    bool exists = JoinPath(d, n, path) == 0 && platform::FileExists(path);
    int16_t r;
    if (exists) {
        r = db.LoadIndexFile(db.dir, indexName, c.dateType);
    } else {
        r = db.BuildIndex(field, db.fields[field].sourceWidth + 1);
        if (r < 0) {
            std::fprintf(stderr, "tabulor-cli: field '%s' cannot be indexed%s\n", db.fields[field].name,
                         db.ReadOnly() ? " (read-only table)" : "");
            return kCliRefused;
        }
    }
    if (r > 0) return kCliEngineMessage;
    if (r < 0) {
        std::fprintf(stderr, "tabulor-cli: the index of '%s' cannot be loaded\n", db.fields[field].name);
        return kCliRefused;
    }
    db.Navigate(kNavFirst);
    return kCliDone;
}

int CliApplyIndex(XDataBase& db, CliContext& c) { return CliApplyIndex(db, CliTakeIndex(c), c); }
