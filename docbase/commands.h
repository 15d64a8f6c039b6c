// The program's commands, each named once: its number, its name in the code, the text of its
// menu item (with the key shown after a tab), the hint of the status bar and the rule that
// enables it. The menu resources, the frame's greying and hints and the documents' command
// handlers read this one table, so that a command greyed in the menu is refused by its handler
// by the same rule. A new command is one line here, its item in a menu resource and its case
// in the handler of its document.
#pragma once

#include <cstdint>

// What the rules look at: the current document and the state of the table it shows.
struct CommandState {
    bool document = false;    // a document is in the current slot
    bool table = false;       // it shows an open table (CSV, FLB or dBase)
    bool inMemory = false;    // the table is held in memory (CSV, FLB)
    bool indexed = false;     // the table is an XDB with its indexes
    bool dbf = false;         // the table is a dBase file
    bool readOnly = false;    // the table may not be written
    bool records = true;      // the table shows records
    bool queryGroup = false;  // a query or duplicates view is in force
    bool indexChosen = true;  // an index is current (indexed tables)
};

// When a command is enabled.
enum class CommandRule : uint8_t {
    kAlways,           // always
    kDocument,         // a document is shown
    kTable,            // an open table
    kWritable,         // an open table that may be written
    kWritableRecords,  // ... and shows records
    kRecords,          // an open table with records
    kFastRecords,      // records of a table in memory or indexed (sorting, finding)
    kFastQuery,        // a table in memory or indexed with records or a query in force
    kIndexed,          // an indexed table
    kIndexedRecords,   // ... with records
    kIndexChosen,      // an indexed table with a current index
    kDbf,              // a dBase table
    kDbfWritable,      // a dBase table that may be written
    kDbfRecords,       // a dBase table with records
    kNotBuilt,         // never: the command's part is not built yet
    kFree,             // not greyed by the frame; the document decides
};

// X(number, name, menu text, hint, rule); "" for a command on no menu yet. The hints keep the
// program's own spelling.
#define TABULOR_COMMANDS(X)                                                                                          \
    X(100, Open, "&Open...\tCtrl+O", "Select and Open a Database (XDB, dBase, CSV), or Text file", kAlways)          \
    X(101, CloseFile, "&Close\tCtrl+C", "Closes the current file", kDocument)                                        \
    X(102, Save, "&Save\tCtrl+S", "Saves the currently open file", kAlways)                                          \
    X(103, SaveAs, "Save&As...", "Saves the currently open file under a new name", kFree)                            \
    X(104, Import, "&Import...\tCtrl+I", "Imports data from another Database or CSV file into the current Database", \
      kWritable)                                                                                                     \
    X(105, Export, "&Export...\tCtrl+E", "Exports the selected records from the current Database to a new file",     \
      kTable)                                                                                                        \
    X(106, DesignFlb, "Design New &FLB...\tCtrl+F", "Design a New Fixed length Binary file", kAlways)                \
    X(107, DesignDbf, "Design New &dBase...\tCtrl+D", "Design a New dBase file", kAlways)                            \
    X(108, PrinterSetup, "Printer Setup...", "Printer Setup", kDocument)                                             \
    X(109, Print, "Print", "Print the file", kTable)                                                                 \
    X(110, ShowDiary, "Show Diar&y...\tCtrl+Y", "Displays the Diary", kAlways)                                       \
    X(111, Exit, "E&xit\tAlt+F4", "Closes the program and return to Windows", kAlways)                               \
    X(112, PrevIndex, "&Previous Index\tCtrl+Left", "Selects the Previous Index", kIndexed)                          \
    X(113, NextIndex, "&Next Index\tCtrl+Right", "Selects the Next Index", kIndexed)                                 \
    X(114, SortUp, "Sort &Ascending\tF8", "Sorts the selected Index in Ascending order", kFastRecords)               \
    X(115, SortDown, "Sort &Decending\tShift+F8", "Sorts the selected Index in Decending order", kFastRecords)       \
    X(116, Dupes, "Find &Duplicates...", "Locates Duplicate Records in the current Database", kIndexedRecords)       \
    X(117, CreateIndex, "&Create Index...", "Create a New Index, or Rebuild an existing Index", kDbfWritable)        \
    X(118, SaveIndex, "&Save Index", "Saves the selected Index", kIndexChosen)                                       \
    X(119, RemoveIndex, "&Remove Index",                                                                             \
      "Removes the selected Index from the current Database (Frees Memory). You can re-create the Index later "      \
      "if required.",                                                                                                \
      kIndexChosen)                                                                                                  \
    X(120, Find, "&Find...\tAlt+F3", "Search for a record using any Index", kFastRecords)                            \
    X(121, FindPrev, "Find &Previous\tShift+F3", "Repeat the last Search Backwards", kFastRecords)                   \
    X(122, FindNext, "Find &Next\tF3", "Repeats the last Search Forwards", kFastRecords)                             \
    X(123, Query, "&Query...\tF4", "Perform a Query (Filter) on the current Database. Queries are cummulative!",     \
      kFastQuery)                                                                                                    \
    X(124, ClearQuery, "&Clear Query\tShift+F4", "Clears all active queries", kFastQuery)                            \
    X(125, InvertQuery, "&Invert Query\tCtrl+F4",                                                                    \
      "Invert the current query. ie. Records the were selected are not, and vice versa.", kFastQuery)                \
    X(129, New, "&New...\tF5", "Create a New record", kWritable)                                                     \
    X(130, Edit, "&Edit...\tShift+F2", "Edit the selected record", kWritable)                                        \
    X(131, Delete, "&Delete/UnDelete\tF7", "Delete the selected record. Can be reversed", kRecords)                  \
    X(132, DeleteAll, "Delete &ALL...\tShift+F7",                                                                    \
      "Deletes ALL records currently selected (see Query). Can be reversed", kRecords)                               \
    X(133, UndeleteAll, "&UnDelete ALL...\tAlt+F7",                                                                  \
      "Un-Deletes ALL records currently selected (see Query). Can be reversed", kDbfRecords)                         \
    X(134, First, "&First\tCtrl+Home", "Go to the First record in the Database", kTable)                             \
    X(135, Last, "&Last\tCtrl+End", "Go to the Last record in the Database", kTable)                                 \
    X(136, Prev, "&Previous\tCtrl+Up", "Go to the Previous record in the Database", kTable)                          \
    X(137, Next, "&Next\tCtrl+Down", "Go to the Next record in the Database", kTable)                                \
    X(138, PageUp, "Page &Up\tCtrl+PgUp", "Move Up 1 Page in the Database", kTable)                                  \
    X(139, PageDown, "Page &Down\tCtrl+PgDn", "Move Down 1 Page in the Database", kTable)                            \
    X(140, Setup, "&Setup Options...", "Displays the Setup Options", kAlways)                                        \
    X(141, Fixup, "&Fixup...", "Applies Fixup operations to the Database", kWritableRecords)                         \
    X(142, Rebuild, "&ReBuild...",                                                                                   \
      "Rebuilds the current Database. Archives and Removes Deleted Records. Compacts the Database.", kDbf)           \
    X(143, Analyze, "&Analyze...", "Analyze the fields of the Database. Min/Max values, max length, etc", kTable)    \
    X(144, ReportDesign, "&Report Design...", "Design a Custom Report", kTable)                                      \
    X(146, Help, "&Help...", "On-Line Help", kAlways)                                                                \
    X(147, About, "&About...", "Information About this software", kAlways)                                           \
    X(148, Close, "&Close", "Close the selected window", kDocument)                                                  \
    X(149, CloseAll, "Close &All", "Close ALL windows", kDocument)                                                   \
    X(150, NewAppointment, "&New...\tF5", "Create a new 'Appointment'", kFree)                                       \
    X(151, EditAppointment, "&Edit...\tF2", "Edit the selected Appointment", kFree)                                  \
    X(152, CopyAppointment, "", "Copy Appointment", kNotBuilt)                                                       \
    X(153, MoveAppointment, "", "Move Appointment", kNotBuilt)                                                       \
    X(154, PasteAppointment, "", "Paste Appointment", kNotBuilt)                                                     \
    X(155, DeleteAppointment, "&Delete\tDel", "Delete the selected Appointment", kFree)                              \
    X(156, EditNotes, "Edit No&tes...\tAlt+F2", "Edit the Notes for today", kFree)                                   \
    X(157, DeleteNotes, "De&lete Notes\tAlt+Del", "Delete the Notes for today", kFree)                               \
    X(160, FocusDiary, "Diar&y\tCtrl+Y", "Move the Input Focus to the Diary", kFree)                                 \
    X(161, FocusCalendar, "Ca&lendar\tCtrl+L", "Move the Input Focus to the Calendar", kFree)                        \
    X(162, Today, "Today\tCtrl+Home", "Go to Today", kFree)                                                          \
    X(163, PrevDay, "Prev Day\tCtrl+Left", "Go back 1 day", kFree)                                                   \
    X(164, NextDay, "Next Day\tCtrl+Right", "Go forward 1 day", kFree)                                               \
    X(165, PrevWeek, "Prev Week\tCtrl+Up", "Go back 1 week", kFree)                                                  \
    X(166, NextWeek, "Next Week\tCtrl+Down", "Go forward 1 week", kFree)                                             \
    X(167, PrevMonth, "Prev Month\tCtrl+PgUp", "Go back 1 month", kFree)                                             \
    X(168, NextMonth, "Next Month\tCtrl+PgDown", "Go forward 1 month", kFree)

// The numbers by name: kCommandOpen, kCommandSave, ...
enum CommandId : int {
#define TABULOR_COMMAND_ID(id, name, text, hint, rule) kCommand##name = id,
    TABULOR_COMMANDS(TABULOR_COMMAND_ID)
#undef TABULOR_COMMAND_ID
};

struct CommandInfo {
    int id;
    const char* name;
    const char* menuText;
    const char* hint;
    CommandRule rule;
};

inline constexpr CommandInfo kCommands[] = {
#define TABULOR_COMMAND_INFO(id, name, text, hint, rule) {id, #name, text, hint, CommandRule::rule},
    TABULOR_COMMANDS(TABULOR_COMMAND_INFO)
#undef TABULOR_COMMAND_INFO
};

// The row of a command, or null for a number that is no command.
constexpr const CommandInfo* FindCommand(int id) {
    for (const CommandInfo& c : kCommands)
        if (c.id == id) return &c;
    return nullptr;
}
// The menu text of a command (for the menu resources; null for no command).
constexpr const char* CommandMenuText(int id) {
    const CommandInfo* c = FindCommand(id);
    return c ? c->menuText : nullptr;
}

// Whether a rule holds in a state.
bool RuleHolds(CommandRule rule, const CommandState& s);
// Whether a command is enabled in a state: its rule holds (a number that is no command, and a
// command the frame leaves to its document, are enabled).
bool CommandEnabled(int id, const CommandState& s);
// Whether the frame greys the command's menu item by its rule.
bool FrameGreys(int id);
