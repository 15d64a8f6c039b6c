// The design-table dialog: the fields of a new dBase file or a new FLB file (with its .FLD
// dictionary) laid out row by row in a grid, then the file created empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class XLibBase;
class XDataBase;
class DocumentHost;

// One row of the design grid.
struct DesignRow {
    std::string name;
    uint16_t type = 0;  // FLB: the field type code; dBase: the type letter
    int storage = 0;    // FLB: bytes per element
    int size = 0;       // FLB size, dBase length
    int decimals = 0;
    int array = 1;  // FLB elements
};

constexpr int kDesignRows = 64;

// The rules every row is kept to: a row without a name is cleared; FLB rows get the storage
// width and limits of their type; dBase rows the length and decimals of their letter.
void NormaliseFlbRow(DesignRow& row);
void NormaliseDbfRow(DesignRow& row);
// The rows prefilled from an open table (any kind) for an FLB or a dBase design.
std::vector<DesignRow> DesignRowsFrom(const XDataBase* db, bool flb);
// The named rows from the top, up to the first row without a name.
int DesignFieldCount(const std::vector<DesignRow>& rows);

// Runs the dialog over `parent` for command 106 (FLB) or 107 (dBase), prefilled from `db`
// (may be null). 0 when a file was created, -1 otherwise.
int DesignTableDialog(XLibBase* parent, XDataBase* db, int command);
// The frame's entry (no table window is current).
int DesignFromFrame(DocumentHost* host, int command);
