// Printing: the default printer without CUPS, the print dialog's structures and choices,
// printer device contexts and their escapes, documents kept as PDF files (checked with
// poppler's pdfinfo and pdftotext), aborted documents, and calls on the wrong device context.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "childproc.h"
#include "ctl_support.h"
#include "tempdir.h"

using namespace ctltest;

namespace {

std::string Shell(const std::string& cmd, int* status = nullptr) { return testproc::ShellOutput(cmd, status); }

// The shell's exit status is 0 only when both tools are found, and their paths are discarded so
// that nothing reaches the test log.
bool HavePoppler() {
    return std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0;
}

std::string Quote(const std::string& s) { return testproc::ShellQuote(s); }

// Each test gets its own directory, and some tests count its entries, so the fixture puts nothing
// in it. The CUPS socket is only a path inside it and is never created.
class PrintTest : public CtlTest {
  protected:
    TempDir dir;
    // The variables are set before the base set-up and stay until the base tear-down has finished,
    // so the platform sees the same printer and paper throughout.
    void SetUp() override {
        // No CUPS scheduler answers here: the PDF printer is the only one and the default.
        setenv("CUPS_SERVER", (dir / "no-cups.sock").c_str(), 1);
        setenv("PAPERSIZE", "a4", 1);
        CtlTest::SetUp();
    }
    void TearDown() override {
        CtlTest::TearDown();
        unsetenv("CUPS_SERVER");
        unsetenv("PAPERSIZE");
    }
    // Everything not set here is zero. The null hDevMode and hDevNames matter, because
    // PD_RETURNDEFAULT is refused when a handle is passed in.
    static PRINTDLGA Dialog(DWORD flags) {
        PRINTDLGA pd{};
        pd.lStructSize = PRINTDLG_STRUCT_SIZE;
        pd.Flags = flags;
        pd.nCopies = 1;
        return pd;
    }
    // Returns a copy, so callers can read the fields after the block is unlocked. The handle still
    // belongs to the caller, who frees it.
    static DEVMODEA Mode(HGLOBAL h) {
        DEVMODEA m{};
        EXPECT_EQ(GlobalSize(h), sizeof(DEVMODEA));
        std::memcpy(&m, GlobalLock(h), sizeof m);
        GlobalUnlock(h);
        return m;
    }
};

TEST_F(PrintTest, TheDefaultPrinterIsThePdfPrinterWithoutCups) {
    // PD_RETURNDEFAULT fills the structure without showing a dialog, so no scripted input is
    // needed here.
    PRINTDLGA pd = Dialog(PD_RETURNDEFAULT | PD_RETURNDC);
    ASSERT_TRUE(PrintDlgA(&pd)) << CommDlgExtendedError();
    ASSERT_NE(pd.hDevNames, nullptr);
    EXPECT_EQ(GlobalSize(pd.hDevNames), static_cast<size_t>(DEVNAMES_IMAGE_SIZE));
    const char* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
    DEVNAMES dn;
    std::memcpy(&dn, names, sizeof dn);
    // The offsets count from the start of the block: the four WORDs of the header take 8 bytes,
    // the driver name has 260 bytes (8 + 260 = 268) and the device name 32 (268 + 32 = 300).
    EXPECT_EQ(dn.wDriverOffset, 8);
    EXPECT_EQ(dn.wDeviceOffset, 268);
    EXPECT_EQ(dn.wOutputOffset, 300);
    EXPECT_STREQ(names + 268, "PDF file");
    EXPECT_EQ(dn.wDefault, DN_DEFAULTPRN);
    GlobalUnlock(pd.hDevNames);
    DEVMODEA m = Mode(pd.hDevMode);
    EXPECT_EQ(m.dmSize, 156);
    EXPECT_EQ(m.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(m.dmOrientation, DMORIENT_PORTRAIT);
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSY), 300);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, PHYSICALWIDTH), 2480);  // 210 mm at 300 dpi
    // 297 mm / 25.4 * 300 is 3507.87, so the size is rounded to the nearest pixel, not cut off.
    EXPECT_EQ(GetDeviceCaps(pd.hDC, PHYSICALHEIGHT), 3508);
    // The printable area equals the whole sheet, which agrees with the printing offset of 0,0
    // checked below.
    EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 2480);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, VERTRES), 3508);
    // The offset starts at -1,-1 so that the expected zeros can only come from the escape having
    // written them.
    POINT size{}, offset{-1, -1};
    EXPECT_GT(Escape(pd.hDC, GETPHYSPAGESIZE, 0, nullptr, &size), 0);
    EXPECT_EQ(size.x, 2480);
    EXPECT_EQ(size.y, 3508);
    EXPECT_GT(Escape(pd.hDC, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);
    // The device context and both memory blocks belong to the caller once the call succeeds.
    DeleteDC(pd.hDC);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

TEST_F(PrintTest, TheDialogChecksItsStructureAndReturnDefaultTakesNoHandles) {
    PRINTDLGA pd = Dialog(PD_RETURNDEFAULT);
    pd.lStructSize = 60;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    pd = Dialog(PD_RETURNDEFAULT);
    // A non-null handle alone causes the refusal. The failed call does not take the block over, so
    // the test frees it.
    pd.hDevMode = GlobalAlloc(GHND, 156);
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_RETDEFFAILURE));
    GlobalFree(pd.hDevMode);
    // The escapes belong to printers: a memory device context answers none.
    HDC mem = CreateCompatibleDC(nullptr);
    POINT p{};
    EXPECT_EQ(Escape(mem, GETPHYSPAGESIZE, 0, nullptr, &p), 0);
    DOCINFOA di{sizeof di, "Job", nullptr, nullptr, 0};
    EXPECT_LE(StartDocA(mem, &di), 0);
    EXPECT_LE(StartDocA(nullptr, &di), 0);
    EXPECT_LE(StartPage(mem), 0);
    EXPECT_LE(EndDoc(nullptr), 0);
    DeleteDC(mem);
}

TEST_F(PrintTest, PrintSetupChoosesLandscapeAndTheNextDialogOpensOnIt) {
    PRINTDLGA pd = Dialog(PD_PRINTSETUP);
    pd.hwndOwner = MakeParent();
    std::string caption;
    // The steps are queued before PrintDlgA because that call returns only once the dialog has
    // closed.
    Script({[&] {
                HWND dlg = GetActiveWindow();
                char buf[64];
                GetWindowTextA(dlg, buf, sizeof buf);
                caption = buf;
                platform::InjectKey(VK_MENU, true);  // Alt+L: Landscape
                platform::InjectKeyPress('L');
                platform::InjectKey(VK_MENU, false);
            },
            [] { platform::InjectKeyPress(VK_RETURN); }});
    ASSERT_TRUE(PrintDlgA(&pd)) << CommDlgExtendedError();
    EXPECT_EQ(caption, "Print Setup");
    // PD_RETURNDC was not among the flags, so accepting the dialog creates no device context.
    EXPECT_EQ(pd.hDC, nullptr);
    EXPECT_EQ(Mode(pd.hDevMode).dmOrientation, DMORIENT_LANDSCAPE);
    // The same handles again: the dialog opens on landscape; Cancel leaves them as they were.
    bool landscapeChecked = false;
    Script({[&] {
        landscapeChecked = IsDlgButtonChecked(GetActiveWindow(), PRINTDLG_ID_LANDSCAPE) == BST_CHECKED;
        platform::InjectKeyPress(VK_ESCAPE);
    }});
    // Only the flags change. The handles from the first call stay in pd and carry the landscape
    // choice into this dialog.
    pd.Flags = PD_RETURNDC;
    EXPECT_FALSE(PrintDlgA(&pd));
    // An extended error of 0 tells a cancelled dialog from a failed one, since both return FALSE.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(landscapeChecked);
    // Accepted in print mode: a landscape device context.
    Script({[&] { platform::InjectKeyPress(VK_RETURN); }});
    ASSERT_TRUE(PrintDlgA(&pd));
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, PHYSICALWIDTH), 3508);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, PHYSICALHEIGHT), 2480);
    DeleteDC(pd.hDC);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

// dmFields names the members that count, so orientation and paper size are both flagged. The
// caller deletes the returned context.
HDC PdfDC(bool landscape) {
    DEVMODEA m{};
    m.dmSize = sizeof m;
    m.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    m.dmPaperSize = DMPAPER_A4;
    m.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    return CreateDCA(platform::kPrinterDriverName, platform::kPdfPrinterName, nullptr, &m);
}

void Write(HDC dc, int page) {
    // A negative height asks for the character height in device units. Ten points at 300 dpi give
    // 10 * 300 / 72 = 41.67, rounded to 42.
    HFONT font = CreateFontA(-MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, 500, 0, 0, 0, DEFAULT_CHARSET,
                             OUT_DEVICE_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Courier New");
    HGDIOBJ old = SelectObject(dc, font);
    char line[64];
    std::snprintf(line, sizeof line, "Hello page %d", page);
    TextOutA(dc, 150, 150, line, static_cast<int>(std::strlen(line)));
    MoveToEx(dc, 150, 300, nullptr);
    LineTo(dc, 1500, 300);
    RECT r{150, 400, 600, 500};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, old);
    DeleteObject(font);
}

TEST_F(PrintTest, ADocumentIsKeptAsThePdfFileItNames) {
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) are not installed";
    for (bool landscape : {false, true}) {
        std::string out = dir / (landscape ? "wide.pdf" : "tall.pdf");
        HDC dc = PdfDC(landscape);
        ASSERT_NE(dc, nullptr);
        DOCINFOA di{sizeof di, "VEze Print Job", out.c_str(), nullptr, 0};
        ASSERT_GT(StartDocA(dc, &di), 0);
        // The refusal must leave the first document running, as the pages below are still added to
        // it.
        EXPECT_LE(StartDocA(dc, &di), 0) << "a second document on the same context";
        for (int page = 1; page <= 2; ++page) {
            ASSERT_GT(StartPage(dc), 0);
            Write(dc, page);
            ASSERT_GT(EndPage(dc), 0);
        }
        EXPECT_FALSE(std::filesystem::exists(out)) << "the file appears only when the document ends";
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        ASSERT_TRUE(std::filesystem::exists(out));
        std::string info = Shell("pdfinfo " + Quote(out));
        EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
        // Points come from the paper's millimetres: 210 / 25.4 * 72 = 595.276. Going through the
        // rounded 2480 pixels would give 595.2 and fail here.
        EXPECT_NE(info.find(landscape ? "841.89 x 595.276 pts" : "595.276 x 841.89 pts"), std::string::npos) << info;
        EXPECT_NE(info.find("VEze Print Job"), std::string::npos) << info;
        // The final dash sends the extracted text to standard output, where Shell can collect it.
        std::string text = Shell("pdftotext -layout " + Quote(out) + " -");
        EXPECT_NE(text.find("Hello page 1"), std::string::npos) << text;
        EXPECT_NE(text.find("Hello page 2"), std::string::npos) << text;
    }
    EXPECT_EQ(dir.Entries(), 2u) << "no temporary file stays behind";
}

TEST_F(PrintTest, AnAbortedDocumentLeavesNoFileAndDrawingOutsideAPageIsHarmless) {
    std::string out = dir / "gone.pdf";
    HDC dc = PdfDC(false);
    DOCINFOA di{sizeof di, "Job", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    Write(dc, 1);
    ASSERT_GT(EndPage(dc), 0);
    // The next page was never started (the user stopped): drawing goes nowhere.
    Write(dc, 2);
    // The second Write opened no page, so there is none to end. The document itself is still open
    // and can be aborted.
    EXPECT_LE(EndPage(dc), 0);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_LE(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(dir.Entries(), 0u);
    // A context deleted while its document runs discards it too.
    dc = PdfDC(false);
    // di still names the same output path, so a file left by this document would show up in the
    // count below.
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(dir.Entries(), 0u);
}

TEST_F(PrintTest, ThePdfPrinterAsksForTheFileNamedAfterTheJob) {
    std::string home = dir / "home";
    std::filesystem::create_directories(home);
    // Copied into a string because the pointer from getenv may no longer be valid after setenv.
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    HDC dc = PdfDC(false);
    std::string shown, where;
    Script({[&] {
        HWND dlg = GetActiveWindow();
        char buf[512];
        GetDlgItemTextA(dlg, 1152, buf, sizeof buf);
        shown = buf;
        GetDlgItemTextA(dlg, 1088, buf, sizeof buf);
        where = buf;
        platform::InjectKeyPress(VK_RETURN);
    }});
    // With no output name in the structure, StartDocA has to ask for one, and the script above
    // answers while it waits.
    DOCINFOA di{sizeof di, "VEze Print Job", nullptr, nullptr, 0};
    int started = StartDocA(dc, &di);
    // HOME is put back before the assertion, because a failed ASSERT leaves the test at once and
    // would skip the restore.
    setenv("HOME", oldHome.c_str(), 1);
    ASSERT_GT(started, 0);
    EXPECT_EQ(shown, "VEze Print Job.pdf");
    EXPECT_EQ(where, home);
    StartPage(dc);
    Write(dc, 1);
    EndPage(dc);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    // The file lands in the temporary home although HOME was restored before EndDoc, so the path
    // is settled when the document starts.
    EXPECT_TRUE(std::filesystem::exists(home + "/VEze Print Job.pdf"));
    // Cancelling the file question starts no document.
    dc = PdfDC(false);
    Script({[&] { platform::InjectKeyPress(VK_ESCAPE); }});
    EXPECT_LE(StartDocA(dc, &di), 0);
    // With the question cancelled the context has no document, so a page cannot be started on it
    // either.
    EXPECT_LE(StartPage(dc), 0);
    DeleteDC(dc);
}

}  // namespace
