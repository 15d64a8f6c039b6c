/*
 * Shows a database's failure as an engine message, and checks table and column names before they
 * go into SQL. The two functions are independent and keep no state between calls.
 */
#include "engine/sql/sqlwalk.h"

#include <cctype>
#include <set>

#include "engine/messages.h"

int16_t SqlMessage(int code, const std::string& target, const std::string& detail) {
    std::string text = EngineMessageFormat(code);
    size_t at = text.find("%s");
    // Replaced as plain text rather than through printf, so a percent sign in a file name is kept
    // as it is.
    if (at != std::string::npos) text.replace(at, 2, target);
    if (!detail.empty()) text += "\n\n" + detail;
    EngineReporter().ShowMessage(code, text.c_str());
    return static_cast<int16_t>(code);
}

bool SqlNamesUsable(const std::string& table, const std::vector<SqlColumn>& cols, std::string& why) {
    auto usable = [](const std::string& n) { return !n.empty() && n.find('\0') == std::string::npos; };
    if (!usable(table)) {
        why = "the SQL table needs a name";
        return false;
    }
    std::set<std::string> seen;
    for (const SqlColumn& c : cols) {
        if (!usable(c.name)) {
            why = "a field without a name cannot become a SQL column";
            return false;
        }
        std::string folded;
        for (char ch : c.name) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // "Name" and "NAME" both fold to "name", so the second is refused.
        if (!seen.insert(folded).second) {
            why = "two columns would be named " + c.name;
            return false;
        }
    }
    return true;
}
