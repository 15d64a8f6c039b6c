// A table at the dBase IV and Visual FoxPro limits in the table window: 255 fields, records of
// 32,767 bytes, browsed and edited through the record edit dialog; the file read back byte by
// byte.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "foreign_tables.h"
#include "shell/frame.h"
#include "support.h"
#include "support/dbfdate.h"
#include "xlib/table.h"

using namespace twtest;

namespace {

// Binary mode matters on Windows, where text mode would turn CR LF into LF and stop at a 0x1A
// byte. A file that can't be opened yields an empty string, not an error.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class WideTableTest : public TableWinTest {};

}  // namespace

TEST_F(WideTableTest, RecordEditChangesOneFieldOfA32767ByteRecord) {
    foreign::Table t;
    t.name = "WIDE.DBF";
    t.fields = {{"AMOUNT", 'N', 10, 2}};
    // 253 fields of 129 bytes make 32,637; with the deletion flag (1), AMOUNT (10) and LAST (119)
    // a record comes to exactly 32,767. Changing any width breaks that sum.
    for (int i = 2; i <= 254; ++i) t.fields.push_back({"F" + std::to_string(i), 'C', 129});
    t.fields.push_back({"LAST", 'C', 119});
    for (int r = 1; r <= 2; ++r) {
        // The leading space is the deletion flag of a live record; AMOUNT follows, right-aligned
        // in 10 characters and all blanks in record 2.
        std::string rec = " " + std::string(r == 1 ? "     12.50" : "          ");
        for (int i = 2; i <= 254; ++i) rec += foreign::Pad("r" + std::to_string(r) + "f" + std::to_string(i), 129);
        rec += foreign::Pad("last", 119);
        t.records.push_back(rec);
    }
    const std::string before = foreign::Bytes(t);
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before RunApp opens it.
    std::ofstream(data + "/WIDE.DBF", std::ios::binary) << before;
    const foreign::Layout l = foreign::ReadLayout(before);
    ASSERT_EQ(l.recordLength, 32767);
    const dbfdate::Day day;
    RunApp(data + "/WIDE.DBF", {[&] {
                                    ASSERT_NE(Win(), nullptr);
                                    EXPECT_EQ(Win()->RecordGrid()->ColumnCount(), 255);
                                    Key(VK_DOWN);  // the second record
                                },
                                [&] { Shift(VK_F2); },
                                [&] {
                                    auto* g = dynamic_cast<XLibTable*>(FindObject(DialogItem(20003)));
                                    ASSERT_NE(g, nullptr);
                                    ASSERT_EQ(g->RowCount(), 255);
                                    // Rows count from 0, one per field, so row 200 is field 201;
                                    // the "r2" prefix proves that the dialog shows the second
                                    // record.
                                    EXPECT_EQ(Cell(g, 1, 200), "r2f201");
                                    Type("7");  // AMOUNT, blank until now
                                },
                                [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
                                [&] {
                                    EXPECT_EQ(TopDialog(), nullptr);
                                    // Only AMOUNT of the second record changed.
                                    std::string expected = before;
                                    // Skips the header, the whole first record and the second
                                    // one's deletion flag. The replacement is 10 characters like
                                    // the field, so no later byte shifts.
                                    expected.replace(l.headerLength + l.recordLength + 1, 10, "      7.00");
                                    EXPECT_TRUE(day.SameButStamped(FileBytes(data + "/WIDE.DBF"), expected));
                                    Quit();
                                }});
}
