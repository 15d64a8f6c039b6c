// Files other programs write, in the table window: the record grid shows a number left blank
// in the file as blank (not 0), and the text of a memo at the end of a memo file whose last
// block another program did not pad.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "foreign_tables.h"
#include "shell/frame.h"
#include "support.h"
#include "xlib/table.h"

using namespace twtest;

namespace {

class PeerFilesWinTest : public TableWinTest {};

}  // namespace

TEST_F(PeerFilesWinTest, TheGridShowsBlankNumbersBlankAndAShortLastMemo) {
    foreign::Table t;
    t.name = "PEER.DBF";
    t.version = 0x83;
    t.eofMark = false;
    t.fields = {{"NAME", 'C', 4}, {"QTY", 'N', 5}, {"PRICE", 'N', 8, 2}, {"NOTE", 'M', 10}};
    t.records = {" Ann     7    1.50         1", " Bob                      2", " Cy      0    0.00          "};
    std::ofstream(data + "/PEER.DBF", std::ios::binary) << foreign::Bytes(t);
    // The memo file: its header block, one padded block, then "short" and its end mark only.
    std::string memo(512, '\0');
    memo[0] = 3;  // the next free block
    std::string first = "first memo\x1A\x1A";
    first.resize(512, '\0');
    std::ofstream(data + "/PEER.DBT", std::ios::binary) << memo + first + "short\x1A\x1A";
    RunApp(data + "/PEER.DBF", {[&] {
               ASSERT_NE(Win(), nullptr);
               XLibTable* g = Win()->RecordGrid();
               ASSERT_EQ(g->RowCount(), 3);
               const char* want[3][4] = {
                   {"Ann", "7", "1.50", "first memo"}, {"Bob", "", "", "short"}, {"Cy", "0", "0.00", ""}};
               for (int row = 0; row < 3; ++row)
                   for (int column = 0; column < 4; ++column)
                       EXPECT_EQ(Cell(g, column, row), want[row][column]) << "row " << row << " column " << column;
               EXPECT_TRUE(boxes.empty()) << boxes[0].text;
               Quit();
           }});
}
