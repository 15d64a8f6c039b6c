// Browsing in index order from the command line.
#include "cli/index_option.h"

#include <cstdio>
#include <cstring>

#include "util/paths.h"
#include "util/strings.h"

// Turns the --index option into a browsing order: this takes the field name out of the context,
// and CliApplyIndex finds the field, loads or builds its index and moves to the first record. An
// empty name stands for an absent option and leaves the table as it was.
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
    int field = CliFindField(db, name);
    if (field < 0) {
        std::fprintf(stderr, "tabulor-cli: no field '%s'\n", name.c_str());
        return kCliUsage;
    }
    const std::string indexName = db.Files().IndexName(field);
    int16_t r;
    // A file that exists is loaded and never rebuilt here, so one that does not load ends in a
    // refusal below.
    if (db.Files().ExistsBeside(indexName.c_str())) {
        r = db.LoadIndexFile(db.Dir(), indexName.c_str(), c.dateType);
    } else {
        r = db.BuildIndex(field, db.Field(field).sourceWidth + 1, !db.ReadOnly());
        if (r < 0) {
            std::fprintf(stderr, "tabulor-cli: field '%s' cannot be indexed%s\n", db.Field(field).name,
                         db.ReadOnly() ? " (read-only table)" : "");
            return kCliRefused;
        }
    }
    if (r > 0) return kCliEngineMessage;
    if (r < 0) {
        std::fprintf(stderr, "tabulor-cli: the index of '%s' cannot be loaded\n", db.Field(field).name);
        return kCliRefused;
    }
    // Browsing then starts at the first record in index order.
    db.Navigate(kNavFirst);
    return kCliDone;
}

int CliApplyIndex(XDataBase& db, CliContext& c) { return CliApplyIndex(db, CliTakeIndex(c), c); }
