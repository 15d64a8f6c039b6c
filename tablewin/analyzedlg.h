// The analyze dialog: every record of the open table read once, with per-field statistics
// (longest text, smallest and largest value, used and blank) and the record and deleted
// counts.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/fielddef.h"

class XDataBase;
class XTableWin;

struct AnalysisStats {
    int32_t records = 0;  // analysed, not deleted
    int32_t deleted = 0;
    uint16_t maxLength[kMaxFields] = {};
    double minimum[kMaxFields] = {};
    double maximum[kMaxFields] = {};
    bool seen[kMaxFields] = {};  // a value has been taken into minimum and maximum
    int32_t used[kMaxFields] = {};
    int32_t blank[kMaxFields] = {};
};

// Reads every record of db into stats (cleared first). `tick` is called after every 100
// records; `stop` before each record, and true ends the run with the counts so far. 0 when
// every record was read; 1 when stopped; a message code when the dBase file cannot be opened
// (the engine has shown it).
int AnalyzeTable(XDataBase& db, AnalysisStats& stats, const std::function<bool()>& stop,
                 const std::function<void()>& tick);

// The dialog over the window's table. 0 after OK.
int AnalyzeDialog(XTableWin* win);
