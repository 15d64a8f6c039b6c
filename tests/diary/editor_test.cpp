// Journeys through the text editor in the real program on the headless host: files opened from
// the command line, typed into, saved with Ctrl+S and compared byte for byte; the questions
// before changed text is lost; a file too big to load whole; a save that fails.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "diary/editwin.h"
#include "support.h"

namespace fs = std::filesystem;
using namespace shtest;

namespace {

// Fixture for the journeys. RunApp takes a list of steps: keys and text are injected in one step
// and their effect is checked in the next, after the program has handled them. Message boxes are
// collected in boxes, and the reply to a question is taken from answers, which must be set before
// the action that asks.
class EditorJourney : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterTextEditor(true);
    }
    // Undoes SetUp in reverse order, so the editor is unregistered while the base fixture still
    // stands.
    void TearDown() override {
        RegisterTextEditor(false);
        ShellTest::TearDown();
    }
    // Looks up the current slot anew on each call, because closing or opening a file can change
    // its document. The result is null when the slot is empty or holds another kind of document,
    // so the journeys check it before its first use.
    XEditWin* Editor() const { return dynamic_cast<XEditWin*>(Frame()->SlotDocument(Frame()->CurrentSlot())); }
    std::string Write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(dir.path() + "/" + name, std::ios::binary) << bytes;
        return dir.path() + "/" + name;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Confirms the end of the program beforehand and then presses Alt+F4. The editor's own
    // question about changed text still comes, so a journey that ends with unsaved text must set
    // answers first.
    void Quit() {
        Frame()->QuitConfirmed();
        KeyWith(VK_MENU, VK_F4);
    }
};

TEST_F(EditorJourney, OpenEditAndSaveKeepEveryByte) {
    const std::string longLine(1000, 'L');
    // Each case holds something a load and save could alter: CR LF ends with an empty line, a line
    // of 1000 characters, a last line without an end, and trailing blanks followed by empty lines.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"crlf.txt", "first line\r\nsecond\r\n\r\nlast\r\n"},
        {"long.txt", "short\n" + longLine + "\nend\n"},
        {"nofinal.txt", "alpha\nomega"},
        {"blanks.txt", "trailing   \n\n\n"},
    };
    for (const Case& c : cases) {
        const std::string path = Write(c.name, c.bytes);
        // The program runs once per case. The steps capture path and c by reference, which works
        // because RunApp returns after the journey is over.
        RunApp(path, {[&] {
                          XEditWin* e = Editor();
                          ASSERT_NE(e, nullptr) << c.name;
                          EXPECT_FALSE(e->Modified()) << c.name;
                          // Saved unchanged: the same bytes.
                          KeyWith(VK_CONTROL, 'S');
                      },
                      [&] {
                          EXPECT_EQ(Read(path), c.bytes) << c.name << " saved as loaded";
                          // A word typed at the start, and saved.
                          KeyWith(VK_CONTROL, VK_HOME);
                          platform::InjectText("New ");
                      },
                      [&] {
                          EXPECT_TRUE(Editor()->Modified());
                          KeyWith(VK_CONTROL, 'S');
                      },
                      [&] {
                          EXPECT_EQ(Read(path), "New " + c.bytes) << c.name;
                          EXPECT_FALSE(Editor()->Modified());
                          // Saving under a known name must raise no box; if one came, its text is
                          // shown in the failure.
                          EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
                          Quit();
                      }});
    }
}

TEST_F(EditorJourney, TitleTabAndTheQuestionsBeforeTextIsLost) {
    const std::string path = Write("ReadMe.TXT", "hello\n");
    // With the variable set to 1 the file gets a longer text, made for the screen picture taken
    // further down. The null test must come before the value is read.
    if (const char* shots = std::getenv("TABULOR_WRITE_SCREENS"); shots && *shots == '1')
        Write("ReadMe.TXT",
              "tabulor's text editor\n\nIt opens a text file, keeps its line ends (CR LF or LF) and every line\n"
              "whole, and asks before changed text is lost.\n\nCtrl+S saves, Ctrl+C closes the text, Ctrl+Insert "
              "copies and\nShift+Insert pastes.\n");
    // Read back from disk because the content may be either of the two texts above; the later
    // checks then hold for both.
    const std::string original = Read(path);
    std::string expectAfterCancel;
    RunApp(path, {[&] {
                      XEditWin* e = Editor();
                      ASSERT_NE(e, nullptr);
                      EXPECT_EQ(e->FileName(), "ReadMe.TXT") << "the name keeps its case";
                      // The status pane shows the name in lower case and the tab also drops the
                      // extension, while FileName keeps the case of the disk.
                      EXPECT_EQ(PaneText(Frame()->ToolBar(), kPaneStatus), "Text Editor : [ readme.txt ]");
                      EXPECT_STREQ(Frame()->Tabs()->TabTexts[Frame()->CurrentSlot()], "readme");
                      if (const char* shots = std::getenv("TABULOR_WRITE_SCREENS"); shots && *shots == '1')
                          platform::SaveScreen((std::string(SCREENS_DIR) + "/tabulor-editor.png").c_str());
                      std::string before = Editor()->Editor()->Text();
                      platform::InjectText("changed ");
                      // Declared outside the steps since the next one compares with it. The caret
                      // stands at the start after opening, so the typed word comes before the old
                      // text.
                      expectAfterCancel = "changed " + before;
                      // The reply is set before the key, as the question takes it when it appears.
                      answers = {IDCANCEL};
                      KeyWith(VK_CONTROL, 'C');  // Close in the editor's menu
                  },
                  [&] {
                      ASSERT_EQ(boxes.size(), 1u);
                      EXPECT_NE(boxes[0].text.find("save it before closing"), std::string::npos) << boxes[0].text;
                      EXPECT_EQ(Editor()->Editor()->Text(), expectAfterCancel) << "Cancel keeps the text";
                      answers = {IDNO};
                      KeyWith(VK_CONTROL, 'C');
                  },
                  [&] {
                      ASSERT_EQ(boxes.size(), 2u);
                      // Closing empties the editor and leaves it in its slot as an untitled text,
                      // so Editor() is still not null here.
                      EXPECT_EQ(Editor()->Editor()->Text(), "");
                      EXPECT_EQ(PaneText(Frame()->ToolBar(), kPaneStatus), "Text Editor : [ Untitled ]");
                      EXPECT_STREQ(Frame()->Tabs()->TabTexts[Frame()->CurrentSlot()], "Untitled");
                      EXPECT_EQ(Read(path), original) << "No drops the change";
                      // Opened again, changed, and the program ended: Yes saves first.
                      Frame()->OpenByName(dir.path().c_str(), "ReadMe.TXT");
                  },
                  [&] {
                      ASSERT_NE(Editor(), nullptr);
                      // With the caret at the very end, the typed word follows the last line feed,
                      // and the saved file must be the original plus "more" with no line end
                      // added.
                      KeyWith(VK_CONTROL, VK_END);
                      platform::InjectText("more");
                  },
                  [&] {
                      answers = {IDYES};
                      Quit();  // the editor asks before the program ends
                  }});
    // Checked after RunApp has returned, because the save happens while the program is ending.
    EXPECT_EQ(Read(path), original + "more");
    bool asked = false;
    // The question is looked for among all the boxes, so its position in the list doesn't matter.
    for (const Box& b : boxes) asked = asked || b.text.find("save it before closing") != std::string::npos;
    EXPECT_TRUE(asked);
}

TEST_F(EditorJourney, AFileTooBigIsNeverCutByASave) {
    // The loop adds 54 bytes a time and stops at 340038, which is above the 327679 that the shown
    // text must stay below.
    std::string big;
    while (big.size() < 340000) big += "a line of text that repeats until the file is too big\n";
    const std::string path = Write("big.txt", big);
    RunApp(path, {[&] {
                      // The box is already there in the first step, since it comes while the file
                      // from the command line is being loaded.
                      ASSERT_FALSE(boxes.empty());
                      EXPECT_EQ(boxes[0].text, "[4] File 'Too Big'");
                      XEditWin* e = Editor();
                      ASSERT_NE(e, nullptr);
                      std::string shown = e->Editor()->Text();
                      EXPECT_LT(shown.size(), 327679u);
                      // The file has bare line feeds, but the edit holds CR LF. Ending on a
                      // complete pair shows that the text was cut between lines and not within
                      // one.
                      EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n") << "whole lines only";
                      platform::InjectText("x");
                      KeyWith(VK_CONTROL, 'S');
                  },
                  [&] {
                      ASSERT_EQ(boxes.size(), 2u);
                      EXPECT_NE(boxes[1].text.find("too big"), std::string::npos) << boxes[1].text;
                      // The editor holds just the first part of the file, so writing it would lose
                      // the rest. The save is refused with a second box and the file keeps its
                      // full length.
                      EXPECT_EQ(Read(path), big);
                      // The typed "x" is still unsaved, so quitting asks once more.
                      answers = {IDNO};
                      Quit();
                  }});
}

TEST_F(EditorJourney, AFailedSaveSaysWhyAndKeepsTheText) {
    // The file gets a directory of its own, so that removing the directory later leaves the save
    // with no place to write to.
    fs::create_directories(dir.path() + "/gone");
    std::ofstream(dir.path() + "/gone/note.txt", std::ios::binary) << "keep\n";
    RunApp(dir.path() + "/gone/note.txt", {[&] {
                                               ASSERT_NE(Editor(), nullptr);
                                               platform::InjectText("typed ");
                                               // Removed after loading and typing: the text now
                                               // exists in the editor alone.
                                               fs::remove_all(dir.path() + "/gone");
                                               KeyWith(VK_CONTROL, 'S');
                                           },
                                           [&] {
                                               ASSERT_EQ(boxes.size(), 1u);
                                               EXPECT_NE(boxes[0].text.find("could not be saved"), std::string::npos)
                                                   << boxes[0].text;
                                               EXPECT_EQ(Editor()->Editor()->Text(), "typed keep\r\n");
                                               // A failed save must leave the text marked as
                                               // changed; otherwise quitting would drop it without
                                               // a question.
                                               EXPECT_TRUE(Editor()->Modified());
                                               answers = {IDNO};
                                               Quit();
                                           }});
}

TEST_F(EditorJourney, OpeningAnotherFileAndCloseAllAskFirst) {
    const std::string a = Write("a.txt", "first\n");
    Write("b.txt", "second\n");
    RunApp(a, {[&] {
                   ASSERT_NE(Editor(), nullptr);
                   platform::InjectText("typed ");
               },
               [&] {
                   answers = {IDCANCEL};
                   // OpenByName asks before it returns, so the box and the kept text can be
                   // checked in this same step. A non-zero result means that the other file was
                   // not opened.
                   EXPECT_NE(Frame()->OpenByName(dir.path().c_str(), "b.txt"), 0) << "Cancel keeps the slot";
                   ASSERT_EQ(boxes.size(), 1u);
                   EXPECT_NE(boxes[0].text.find("a.txt has changed"), std::string::npos) << boxes[0].text;
                   ASSERT_NE(Editor(), nullptr);
                   EXPECT_EQ(Editor()->FileName(), "a.txt");
                   EXPECT_EQ(Editor()->Editor()->Text(), "typed first\r\n");
                   answers = {IDYES};
                   EXPECT_EQ(Frame()->OpenByName(dir.path().c_str(), "b.txt"), 0);
               },
               [&] {
                   // The edit held "typed first" with CR LF, and the save turned it back into the
                   // line feed that the file came with.
                   EXPECT_EQ(Read(a), "typed first\n") << "Yes saved it before b.txt came";
                   ASSERT_NE(Editor(), nullptr);
                   EXPECT_EQ(Editor()->FileName(), "b.txt");
                   platform::InjectText("more ");
               },
               [&] {
                   answers = {IDCANCEL};
                   SendMessageA(Frame()->Hwnd, WM_COMMAND, 149, 0);  // Close All
               },
               [&] {
                   ASSERT_NE(Editor(), nullptr) << "Cancel kept the changed text open";
                   // Two questions came from the two attempts to open b.txt and the third from
                   // Close All.
                   EXPECT_EQ(boxes.size(), 3u);
                   answers = {IDNO};
                   SendMessageA(Frame()->Hwnd, WM_COMMAND, 149, 0);
               },
               [&] {
                   // Close All removes the document from its slot, unlike the editor's own Close,
                   // which leaves an untitled text there.
                   EXPECT_EQ(Frame()->SlotDocument(0), nullptr);
                   EXPECT_EQ(Read(dir.path() + "/b.txt"), "second\n");
                   // No reply is set because no changed text is left to ask about.
                   Quit();
               }});
}

TEST_F(EditorJourney, TheClipboardKeysOfTheEditWork) {
    const std::string path = Write("clip.txt", "abc\n");
    RunApp(path, {[&] {
                      ASSERT_NE(Editor(), nullptr);
                      // Select the first line's letters, copy with Ctrl+Insert, paste at the end
                      // with Shift+Insert; Shift+Del cuts.
                      KeyWith(VK_CONTROL, VK_HOME);
                      // Shift is held down across the arrow keys to extend the selection, and
                      // released before the next shortcut so that it isn't combined with
                      // Ctrl+Insert.
                      platform::InjectKey(VK_SHIFT, true);
                      // Three steps select "abc" without its line end, so the paste adds no new
                      // line.
                      for (int i = 0; i < 3; ++i) Key(VK_RIGHT);
                      platform::InjectKey(VK_SHIFT, false);
                      KeyWith(VK_CONTROL, VK_INSERT);
                      KeyWith(VK_CONTROL, VK_END);
                      KeyWith(VK_SHIFT, VK_INSERT);
                  },
                  [&] {
                      EXPECT_EQ(Editor()->Editor()->Text(), "abc\r\nabc");
                      KeyWith(VK_CONTROL, VK_HOME);
                      platform::InjectKey(VK_SHIFT, true);
                      Key(VK_RIGHT);
                      platform::InjectKey(VK_SHIFT, false);
                      // The selection is the single letter "a", so the cut leaves "bc" on the
                      // first line and the pasted line untouched.
                      KeyWith(VK_SHIFT, VK_DELETE);
                  },
                  [&] {
                      EXPECT_EQ(Editor()->Editor()->Text(), "bc\r\nabc");
                      KeyWith(VK_CONTROL, 'S');
                  },
                  [&] {
                      // The line end goes back to a line feed as in the loaded file, and the
                      // pasted last line gets none because the edit has none there.
                      EXPECT_EQ(Read(path), "bc\nabc");
                      Quit();
                  }});
}

TEST_F(EditorJourney, CloseThenSaveAsWritesANewFileWithLineFeeds) {
    const std::string path = Write("old.txt", "old\r\ntext\r\n");
    RunApp(path, {[&] {
                      ASSERT_NE(Editor(), nullptr);
                      // Close leaves an empty untitled text that is no longer tied to old.txt, so
                      // what is typed next can't be saved over it.
                      KeyWith(VK_CONTROL, 'C');  // unchanged: no question
                  },
                  [&] {
                      EXPECT_TRUE(boxes.empty());
                      EXPECT_EQ(Editor()->Title(), "Text Editor : [ Untitled ]");
                      platform::InjectText("new");
                      // The Return key gives the text one line end, which the saved file must show
                      // as a line feed although old.txt had CR LF.
                      Key(VK_RETURN);
                      platform::InjectText("words");
                  },
                  [&] {
                      KeyWith(VK_CONTROL, 'S');  // untitled: Save As
                  },
                  [&] {
                      // The dialog is looked for one step after Ctrl+S, when it has had time to
                      // open.
                      ASSERT_NE(TopDialog(), nullptr);
                      EXPECT_EQ(WindowText(TopDialog()).substr(0, 14), "Save Text File");
                      HWND e = DialogItem(1152);
                      SetFocus(e);
                      // Selects whatever name the field holds, so the typed one replaces it
                      // instead of being added to it.
                      SendMessageA(e, EM_SETSEL, 0, -1);
                      platform::InjectText("Fresh.txt");
                      Key(VK_RETURN);
                  },
                  [&] {
                      EXPECT_EQ(Read(dir.path() + "/Fresh.txt"), "new\nwords") << "a new file takes LF line ends";
                      EXPECT_EQ(Read(path), "old\r\ntext\r\n") << "the old file is left alone";
                      // Save As ties the editor to the new file: its name keeps the typed case,
                      // the title and tab follow in lower case, and the text counts as saved, so
                      // Quit needs no reply.
                      EXPECT_EQ(Editor()->FileName(), "Fresh.txt");
                      EXPECT_EQ(Editor()->Title(), "Text Editor : [ fresh.txt ]");
                      EXPECT_STREQ(Frame()->Tabs()->TabTexts[Frame()->CurrentSlot()], "fresh");
                      EXPECT_FALSE(Editor()->Modified());
                      Quit();
                  }});
}

}  // namespace
