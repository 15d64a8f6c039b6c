// The one loop of the SQL exports: every visible record in the current order as a row of SQL
// values, handed to the database's writer; the user's place in the table is kept.
#pragma once

#include <string>
#include <vector>

#include "engine/reporter.h"
#include "engine/sql/sqlcolumns.h"
#include "engine/xdatabase.h"

struct SqlWalkResult {
    enum Status { kDone, kStopped, kReadFailed, kBadValue, kSinkFailed } status = kDone;
    int16_t code = 0;  // kBadValue: the message code already shown
    long rows = 0;
};

// Shows engine message `code` naming `target` (the database file or server), then the detail
// the database gave. Answers `code`.
int16_t SqlMessage(int code, const std::string& target, const std::string& detail);

// Whether the table and column names can be written (no zero byte, no empty name, no column
// twice as SQL compares names, without regard to case); false with the reason.
bool SqlNamesUsable(const std::string& table, const std::vector<SqlColumn>& cols, std::string& why);

// Walks the rows. `sink(row)` answers false when the database refused the row (the walk ends
// with kSinkFailed). Records bearing the deleted mark are left out unless `markColumn`.
template <typename Sink>
SqlWalkResult WalkSqlRows(XDataBase& db, const std::vector<SqlColumn>& cols, bool markColumn, const char* progress,
                          Sink sink) {
    SqlWalkResult res;
    ListNode* node = db.CurrentNode();
    const int32_t record = db.CurrentRecord();
    TableHandle h;
    if (db.IsKind(kIsDbf) && !db.OpenHandle(h, false)) {
        res.status = SqlWalkResult::kReadFailed;
        return res;
    }
    h.rawOnly = SqlValuesFromRaw(db, cols);
    db.BeginWait();
    StopPoll esc(StopKind::kEscKey);
    std::vector<SqlValue> row(cols.size());
    std::string problem;
    for (int16_t r = db.Navigate(kNavFirst, db.IsKind(kIsDbf) ? &h : nullptr);;
         r = db.Navigate(kNavNext, db.IsKind(kIsDbf) ? &h : nullptr)) {
        if (r != 0) {
            if (r > 0) res.status = SqlWalkResult::kReadFailed;
            break;
        }
        if (esc()) {
            res.status = SqlWalkResult::kStopped;
            break;
        }
        if (!markColumn) {
            const bool deleted = db.IsKind(kIsDbf) ? db.IsDeleted() != 0
                                                   : (db.CurrentNode() && (db.CurrentNode()->flags & kNodeDeleted));
            if (deleted) continue;
        }
        bool ok = true;
        for (size_t i = 0; i < cols.size() && ok; ++i) ok = SqlValueOf(db, cols[i], row[i], &problem);
        if (!ok) {
            res.status = SqlWalkResult::kBadValue;
            res.code = SqlMessage(
                5, "",
                "record " + std::to_string(db.IsKind(kIsDbf) ? db.CurrentRecord() + 1 : res.rows + 1) + ": " + problem);
            break;
        }
        if (!sink(row)) {
            res.status = SqlWalkResult::kSinkFailed;
            break;
        }
        if (++res.rows % 100 == 0) db.ProgressCount(progress, res.rows);
    }
    XDataBase::CloseHandle(h);
    db.Progress("");
    db.EndWait();
    db.lastExport.records = res.rows;
    db.lastExport.stopped = res.status == SqlWalkResult::kStopped;
    if (db.InMemory() || db.CurrentSlot()) {
        if (node) db.Navigate(kNavNode, nullptr, node);
    } else if (db.IsKind(kIsDbf) && db.recordCount > 0) {
        db.NavigatePlain(kNavNth, nullptr, record);
    }
    return res;
}
