// info FILE: the file-information text.
#include <cstdio>

#include "engine/fieldtypes.h"

#include "cli/command.h"
#include "cli/index_option.h"

namespace {

// The layout of a table: the version of a dBase file, the code page of its text and each
// field's letter, length and decimals.
void PrintLayout(const XDataBase& db) {
    // Only dBase files have a stored header and field descriptors, so other tables are described
    // from the field definitions the program built when reading them.
    if (!db.IsKind(kIsDbf)) {
        std::printf("Code page\t= %d\n", db.CodePage());
        for (int i = 0; i < db.FieldCount(); ++i)
            std::printf("Field %d\t\t= %s\t%s\t%d\t%d\n", i + 1, CliFieldName(db, i).c_str(),
                        FieldTypeName(db.Field(i).type), db.Field(i).sourceWidth, db.Field(i).decimals);
        return;
    }
    // Taken from the header as stored, so the byte printed in hexadecimal is the file's own.
    const uint8_t v = db.StoredHeader().version;
    std::printf("Version\t\t= %s (0x%02X)\n", CliVersionName(v), v);
    std::printf("Code page\t= %d (language byte 0x%02X)\n", db.CodePage(), db.LanguageByte());
    // The same number addresses the descriptor and the field definition, which puts the letter
    // stored in the file beside the type it is read as.
    for (int i = 0; i < db.DbfFieldCount(); ++i) {
        const DbfDescriptor& d = db.Descriptor(i);
        // Only printable ASCII goes to the terminal: 'C' is shown as it is, while a type byte of
        // 0x01 appears as '?'.
        const char letter = d.type >= ' ' && d.type < 0x7F ? d.type : '?';
        std::printf("Field %d\t\t= %s\t%c\t%d\t%d\t%s\n", i + 1, CliFieldName(db, i).c_str(), letter, d.length,
                    d.decimals, FieldTypeName(db.Field(i).type));
    }
}

int RunInfo(CliContext& c) {
    const bool layout = c.TakeFlag("--fields");
    // Both options are taken before Positional, which accepts exactly one remaining word, the
    // file.
    std::string index = CliTakeIndex(c);
    if (!c.Positional(1, 1)) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    // The index is applied before FileInfo runs, so the text describes the table as it stands with
    // that index in use. A failure ends the command with nothing printed on standard output.
    if (!index.empty() && (status = CliApplyIndex(db, index, c)) != kCliDone) return status;
    char text[2048];
    db.FileInfo(text);
    std::printf("%s\n", text);
    if (layout) PrintLayout(db);
    return kCliDone;
}

CommandRegistrar reg(
    {"info", "info FILE [--index FIELD] [--fields]",
     "Prints the file information of a table: path, name, type, records, fields, record length and the query state. "
     "--fields adds the version of a dBase file, the code page of its text and one line per field: its number, name, "
     "type letter, length, decimals and the type it is read as.",
     RunInfo});

}  // namespace
