// Query benchmark on the generated table with indexes on NAME, CITY and AMOUNT (loaded from
// their index files, built first when missing): RunQuery (CITY begins with "San" and
// 100 <= AMOUNT <= 200, records without the deleted mark), InvertQuery, FindDuplicates on
// NAME + CITY and a FindNext substring search that passes every key; beside sqlite3 running the
// same count and the same GROUP BY ... HAVING COUNT(*) > 1 on the CSV of the same data, in the
// same run.
//
//   query-bench [TABLE.DBF [TABLE.CSV]]   (defaults /tmp/people_1m.dbf and /tmp/people_1m.csv,
//   made by: python3 shared/bench/gen_dbf.py 1000000 /tmp/people_1m.dbf --csv /tmp/people_1m.csv)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_util.h"
#include "docbase/platformreporter.h"
#include "engine/operations/find.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"
#include "platform/win.h"

namespace {

bool Exists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// Runs one statement in sqlite3 with its timer; answers the query's own time ("Run Time:
// real"), best of three, and puts the first output line into `result`. Negative on failure.
double SqliteTimed(const std::string& db, const std::string& sql, std::string& result) {
    double best = -1;
    for (int round = 0; round < 3; ++round) {
        // The timer reports only for statements read from standard input.
        std::string script = ".timer on\n" + sql + "\n";
        std::string cmd = "printf '%s' \"" + script + "\" | sqlite3 '" + db + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return -1;
        char line[512];
        double t = -1;
        std::string first;
        while (std::fgets(line, sizeof line, p)) {
            double real;
            if (std::sscanf(line, "Run Time: real %lf", &real) == 1)
                t = real;
            else if (first.empty())
                first = line;
        }
        pclose(p);
        if (t < 0) return -1;
        while (!first.empty() && (first.back() == '\n' || first.back() == '\r')) first.pop_back();
        result = first;
        if (best < 0 || t < best) best = t;
    }
    return best;
}

// A sqlite3 database of the CSV with typed columns and indexes on NAME, CITY and AMOUNT.
bool PrepareSqlite(const std::string& csv, const std::string& db) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) return false;
    std::string check = "sqlite3 '" + db + "' 'SELECT count(*) FROM typed' 2>/dev/null | grep -q '^[1-9]'";
    if (std::system(check.c_str()) == 0) return true;
    std::remove(db.c_str());
    std::string import = "sqlite3 '" + db + "' '.import --csv " + csv + " people' >/dev/null 2>&1";
    if (std::system(import.c_str()) != 0) return false;
    std::string make = "sqlite3 '" + db +
                       "' 'CREATE TABLE typed AS SELECT NAME, CITY, CAST(AMOUNT AS REAL) AS AMOUNT FROM people;"
                       " CREATE INDEX typed_name ON typed(NAME); CREATE INDEX typed_city ON typed(CITY);"
                       " CREATE INDEX typed_amount ON typed(AMOUNT); ANALYZE;'";
    return std::system(make.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Messages and questions as the program shows them (boxes, answered by the platform).
    InstallPlatformReporter();
    std::string path = argc > 1 ? argv[1] : "/tmp/people_1m.dbf";
    std::string csv = argc > 2 ? argv[2] : "/tmp/people_1m.csv";
    {
        std::string warm = "cat '" + path + "' >/dev/null";
        if (std::system(warm.c_str()) != 0) return 1;
    }
    // Index files store at most 15 characters of the table's name: the table is linked under a
    // short name in a directory of its own, where its index files are kept between runs.
    std::error_code ec;
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "query-bench";
    std::filesystem::create_directories(work, ec);
    const std::filesystem::path link = work / "PEOPLE.DBF";
    const std::filesystem::path target = std::filesystem::absolute(path, ec);
    if (!std::filesystem::exists(link) || std::filesystem::read_symlink(link, ec) != target) {
        std::filesystem::remove(link, ec);
        for (const auto& e : std::filesystem::directory_iterator(work, ec)) std::filesystem::remove(e.path(), ec);
        std::filesystem::create_symlink(target, link, ec);
        if (ec) {
            std::fprintf(stderr, "cannot link %s\n", link.c_str());
            return 1;
        }
    }
    const std::string dir = work.string(), name = "PEOPLE.DBF", base = "PEOPLE";

    XDataBase db;
    if (db.OpenTable(dir.c_str(), name.c_str(), kDateLong, 0, false, false) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    const int fName = db.FindField("NAME"), fCity = db.FindField("CITY"), fAmount = db.FindField("AMOUNT");
    if (fName < 0 || fCity < 0 || fAmount < 0) {
        std::fprintf(stderr, "the table needs NAME, CITY and AMOUNT\n");
        return 1;
    }
    // Index files: loaded when they fit, built (and saved) otherwise.
    Stopwatch loadAll;
    for (int f : {fCity, fAmount, fName}) {
        char indexName[300];
        std::snprintf(indexName, sizeof indexName, "%s.X%02d", base.c_str(), f);
        if (!Exists(dir + "/" + indexName) || db.LoadIndexFile(dir.c_str(), indexName, kDateLong) != 0) {
            Stopwatch build;
            if (db.BuildIndex(f, db.fields[f].sourceWidth + 1) != 0) return 1;
            std::printf("built the index of %s: %.3f s\n", db.fields[f].name, build.Seconds());
        }
    }
    std::printf("indexes of CITY, AMOUNT and NAME ready (%ld records): %.3f s\n", static_cast<long>(db.recordCount),
                loadAll.Seconds());

    auto setQuery = [&]() {
        db.fields[fCity].conditions.queryOptions = kQueryBegins;
        std::strcpy(db.fields[fCity].conditions.queryText, "San");
        db.fields[fAmount].conditions.queryOptions = kQueryGe1 | kQueryLe2;
        db.fields[fAmount].conditions.number1 = 100;
        db.fields[fAmount].conditions.number2 = 200;
        db.flags |= kShowNotDeleted;  // the CSV holds the records without the deleted mark
    };
    double bestQuery = 1e9, bestInvert = 1e9;
    int32_t queryCount = 0, invertCount = 0;
    for (int round = 0; round < 3; ++round) {
        db.ClearQuery();
        setQuery();
        Stopwatch q;
        if (db.RunQuery() != 0) return 1;
        bestQuery = std::min(bestQuery, q.Seconds());
        queryCount = db.MatchCount();
        Stopwatch inv;
        if (db.InvertQuery() != 0) return 1;
        bestInvert = std::min(bestInvert, inv.Seconds());
        invertCount = db.MatchCount();
    }

    double bestDupes = 1e9;
    int32_t dupesCount = 0;
    for (int round = 0; round < 2; ++round) {
        db.ClearQuery();
        db.dupFields[0] = static_cast<int16_t>(fName + 1);
        db.dupFields[1] = static_cast<int16_t>(fCity + 1);
        db.dupFields[2] = 0;
        Stopwatch d;
        if (db.FindDuplicates() != 0) return 1;
        bestDupes = std::min(bestDupes, d.Seconds());
        dupesCount = db.MatchCount();
    }
    db.ClearQuery();

    // A substring that no name holds: the search passes every key of the NAME index.
    double bestFind = 1e9;
    int32_t steps = 0;
    std::strcpy(db.fields[fName].conditions.findText, "qqzx");
    db.fields[fName].conditions.findOptions = 1;
    for (int round = 0; round < 3; ++round) {
        Stopwatch f;
        if (db.FindNext(fName, kFindFromStart, false, &steps) != -1) return 1;
        bestFind = std::min(bestFind, f.Seconds());
    }

    std::printf("\n");
    std::printf("RunQuery CITY begins San, 100 <= AMOUNT <= 200: %ld records\n", static_cast<long>(queryCount));
    Report("RunQuery", bestQuery, 0.100);
    std::printf("InvertQuery: %ld records\n", static_cast<long>(invertCount));
    Report("InvertQuery", bestInvert, 0.050);
    std::printf("FindDuplicates NAME + CITY: %ld records\n", static_cast<long>(dupesCount));
    Report("FindDuplicates", bestDupes, 0.900);
    std::printf("FindNext substring over all NAME keys: %ld steps\n", static_cast<long>(steps));
    Report("FindNext (no match, every key)", bestFind, 0.200);
    std::printf("peak memory %.0f MiB\n\n", PeakMiB());

    const std::string sq = csv + ".sqlite";
    if (!PrepareSqlite(csv, sq)) {
        std::printf("sqlite3 not measured (missing sqlite3 or CSV %s)\n", csv.c_str());
        return 0;
    }
    std::string result;
    double t =
        SqliteTimed(sq, "SELECT count(*) FROM typed WHERE CITY LIKE 'San%' AND AMOUNT BETWEEN 100 AND 200;", result);
    std::printf("sqlite3 same count (indexed typed table): %s records, %.3f s\n", result.c_str(), t);
    t = SqliteTimed(
        sq, "SELECT count(*) FROM people WHERE CITY LIKE 'San%' AND CAST(AMOUNT AS REAL) BETWEEN 100 AND 200;", result);
    std::printf("sqlite3 same count (imported CSV table, no index): %s records, %.3f s\n", result.c_str(), t);
    t = SqliteTimed(sq,
                    "SELECT sum(c) FROM (SELECT count(*) AS c FROM typed GROUP BY NAME COLLATE NOCASE, CITY COLLATE "
                    "NOCASE HAVING COUNT(*) > 1);",
                    result);
    std::printf("sqlite3 GROUP BY NAME, CITY HAVING COUNT(*) > 1: %s records, %.3f s\n", result.c_str(), t);
    return 0;
}
