// The query options of the commands that work on the records a query keeps (query, delete-all):
//   --where FIELD OP VALUE   (repeatable) OP is begins, contains, <=, = or >=
//   --not                    reverses every condition given
//   --deleted-only           keeps only records with the deleted mark
//   --not-deleted            keeps only records without it
//   --invert                 swaps kept and hidden records after the query
// Text fields take begins and contains; numeric and date fields take <=, = and >= (dates as
// year/month/day). Two conditions on one numeric field give the range forms: FIELD >= A with
// FIELD <= B keeps A..B, FIELD <= A with FIELD >= B keeps the values outside A..B.
// On a dBase table only indexed fields take part in a query: the index of each field named is
// loaded from its index file, or built (and saved) when there is none.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

struct QueryCondition {
    std::string field;
    std::string op;  // "begins", "contains", "<=", "=", ">="
    std::string value;
};

struct QueryRequest {
    std::vector<QueryCondition> where;
    bool negate = false;       // --not
    bool deletedOnly = false;  // --deleted-only
    bool notDeleted = false;   // --not-deleted
    bool invert = false;       // --invert
    int dateType = 4;          // date type the table was opened with (for loading indexes)

    // True when no query option was given (CliApplyQuery then leaves the table alone).
    bool Empty() const { return where.empty() && !deletedOnly && !notDeleted && !invert && !negate; }
};

// Takes the query options out of the context (call before Positional). Answers kCliDone, or
// kCliUsage after a message (a --where without its three words, an unknown operator, both
// deleted filters).
int CliTakeQuery(CliContext& c, QueryRequest& q);

// Runs the query on an open table: fills the fields' query conditions, sets the deleted
// filters, RunQuery, then InvertQuery when asked. On a plain or indexed dBase table the
// indexes of the fields named are loaded or built first (the current order stays, or becomes
// the first named field's index when the table had none). A request with no options does
// nothing. Answers kCliDone; kCliUsage after a message (unknown field, operator that does not
// fit the field's type, value too long or not a number or date, more than two conditions on a
// field); kCliRefused after a message when the table cannot be queried (fewer than 2 records,
// a field that cannot be indexed, a read-only table without the index files); or
// kCliEngineMessage when an engine message was shown.
int CliApplyQuery(XDataBase& db, const QueryRequest& q);

// Loads the index of a field of a dBase table from its index file ("NAME.Xnn"), or builds (and
// saves) it when there is none or the file no longer covers the table's records, keeping the current order (a table in
// file order takes the new index as its order). Answers kCliDone, kCliRefused after a message (a field that cannot be
// indexed, a read-only table, an index file that does not fit), or kCliEngineMessage.
int CliEnsureIndex(XDataBase& db, int field, int dateType);
