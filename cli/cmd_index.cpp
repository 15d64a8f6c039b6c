// index FILE.DBF FIELD [--width N]: builds and saves the index of one field.
#include <cstdio>
#include <cstdlib>

#include "cli/command.h"
#include "engine/index/keys.h"
#include "engine/operations/query.h"

namespace {

int RunIndex(CliContext& c) {
    std::string widthText;
    bool hasWidth = c.TakeOption("--width", widthText);
    if (!c.Positional(2, 2)) return kCliUsage;
    int chars = 0;
    if (hasWidth) {
        char* end = nullptr;
        long v = std::strtol(widthText.c_str(), &end, 10);
        if (!end || *end || v < 1 || v > 255) return c.Usage("--width takes a number of characters from 1 to 255");
        chars = static_cast<int>(v);
    }
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (!db.IsKind(kIsDbf)) {
        std::fprintf(stderr, "tabulor-cli: only dBase tables carry index files\n");
        return kCliRefused;
    }
    int field = CliFindField(db, c.args[1]);
    if (field < 0) {
        std::fprintf(stderr, "tabulor-cli: no field '%s'\n", c.args[1].c_str());
        return kCliUsage;
    }
    // The index file is written beside the table: not for a table that is only read.
    if (db.ReadOnly()) return CliRefuseChange(db, c.args[0]);
    // As the create-index dialog: the characters to index plus one for the key's end mark.
    int width = (hasWidth ? chars : db.Field(field).sourceWidth) + 1;
    int16_t r = db.BuildIndex(field, width);
    if (r < 0) {
        std::fprintf(stderr, "tabulor-cli: field '%s' (%s) cannot be indexed%s\n", db.Field(field).name,
                     FieldTypeName(db.Field(field).type), db.ReadOnly() ? " in a read-only table" : "");
        return kCliRefused;
    }
    if (r > 0) return kCliEngineMessage;
    const IndexSlot* s = db.IndexOf(field);
    if (!s) return CliResult(kCliRefused);
    // Counted block by block: following the freshly sorted links would visit the nodes in
    // random order.
    long keys = 0;
    ForEachNode(s->keys, [&](ListNode*) { ++keys; });
    std::printf("%s: %ld keys of field %s, key type %d, key width %d\n", s->file, keys, db.Field(field).name,
                s->header.keyType, s->header.keyWidth);
    return CliResult(kCliDone);
}

CommandRegistrar reg({"index", "index FILE.DBF FIELD [--width N]",
                      "Builds the index of FIELD in key order and saves it beside the table as the index file "
                      "BASE.Xnn (nn the field's number from 0). --width sets the number of characters a "
                      "Character key holds (2 to 32 are used; default the field's length). Logical fields "
                      "cannot be indexed.",
                      RunIndex});

}  // namespace
