// The rules of the command table.
#include "docbase/commands.h"

bool RuleHolds(CommandRule rule, const CommandState& s) {
    // Records and indexChosen default to true, so each table rule goes through this test; without
    // it an empty slot would pass kRecords.
    const bool table = s.document && s.table;
    const bool fast = table && (s.inMemory || s.indexed);
    switch (rule) {
        case CommandRule::kAlways:
        case CommandRule::kFree: return true;
        case CommandRule::kDocument: return s.document;
        case CommandRule::kTable: return table;
        case CommandRule::kWritable: return table && !s.readOnly;
        case CommandRule::kWritableRecords: return table && !s.readOnly && s.records;
        case CommandRule::kRecords: return table && s.records;
        case CommandRule::kFastRecords: return fast && s.records;
        // A query that matches nothing leaves records false but queryGroup true: Clear Query (124)
        // stays enabled while Find (120), under kFastRecords, is refused.
        case CommandRule::kFastQuery: return fast && (s.records || s.queryGroup);
        case CommandRule::kIndexed: return table && s.indexed;
        case CommandRule::kIndexedRecords: return table && s.indexed && s.records;
        case CommandRule::kIndexChosen: return table && s.indexed && s.indexChosen;
        case CommandRule::kDbf: return table && s.dbf;
        case CommandRule::kDbfWritable: return table && s.dbf && !s.readOnly;
        case CommandRule::kDbfRecords: return table && s.dbf && s.records;
        case CommandRule::kNotBuilt: return false;
    }
    return false;
}

bool CommandEnabled(int id, const CommandState& s) {
    const CommandInfo* c = FindCommand(id);
    // Order matters: an unknown number gives a null row, which counts as enabled before the rule
    // is read.
    return !c || RuleHolds(c->rule, s);
}

bool FrameGreys(int id) {
    const CommandInfo* c = FindCommand(id);
    // Unknown numbers and kFree commands such as 103 give false, so their items are not greyed by
    // rule.
    return c && c->rule != CommandRule::kFree;
}
