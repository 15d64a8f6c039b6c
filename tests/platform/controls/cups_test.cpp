// Printing through a real CUPS queue: the test starts its own scheduler (cupsd on a socket in
// its temporary folder, no port), adds a PDF printer queue whose device is a file in that
// folder, makes it the default, prints two pages through the print dialog's default printer and
// finds the PDF the queue produced. Without cupsd (package cups) or its PDF printer driver the
// test is skipped and says so.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "childproc.h"
#include "ctl_support.h"
#include "tempdir.h"

using namespace ctltest;

namespace {

// Runs a private cupsd inside a temporary directory, sends a two-page job to its queue through the
// GDI printing calls and reads the resulting PDF back with the poppler tools. StartScheduler must
// succeed before the queue is added, because it points CUPS_SERVER at the private socket for this
// process and its shell commands. A missing tool or driver skips the test, while a fault after the
// queue exists fails it.
std::string Shell(const std::string& cmd, int* status = nullptr) { return testproc::ShellOutput(cmd, status); }
std::string Quote(const std::string& s) { return testproc::ShellQuote(s); }
bool Have(const char* tool) { return !testproc::FindProgram(tool).empty(); }
const char* kPdfModel = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";

class CupsQueueTest : public CtlTest {
  protected:
    TempDir dir;
    // Above zero only while there is a child to stop. It goes back to -1 once the child has been
    // reaped, so TearDown does not signal a process number that may belong to something else.
    pid_t cupsd = -1;
    std::string socket;

    // Starts the scheduler; "" when it runs, else why not.
    std::string StartScheduler() {
        if (!Have("cupsd") || !Have("lpadmin")) return "cupsd or lpadmin is not installed (package cups)";
        if (!Have("pdfinfo") || !Have("pdftotext")) return "pdfinfo/pdftotext are not installed (poppler-utils)";
        std::string root = dir.path();
        for (const char* d : {"root", "spool", "cache", "state", "log", "tmp", "out"})
            std::filesystem::create_directories(root + "/" + d);
        ::chmod((root + "/tmp").c_str(), 0777);
        ::chmod((root + "/out").c_str(), 0777);
        ::chmod(root.c_str(), 0755);  // the scheduler's filters run as another user
        socket = root + "/cups.sock";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // cupsd starts. Allow all and no authentication let lpadmin work without a password.
        std::ofstream(root + "/cupsd.conf") << "Listen " << socket
                                            << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                               "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                               "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                                               "    Order deny,allow\n  </Limit>\n</Policy>\n";
        // FileDevice Yes is what permits a queue with a file: device, which the test adds.
        std::ofstream(root + "/cups-files.conf")
            << "ServerRoot " << root << "/root\nRequestRoot " << root << "/spool\nCacheDir " << root
            << "/cache\nStateDir " << root << "/state\nTempDir " << root << "/tmp\nErrorLog " << root
            << "/log/error_log\nAccessLog " << root << "/log/access_log\nPageLog " << root
            << "/log/page_log\nFileDevice Yes\n";
        cupsd = fork();
        if (cupsd == 0) {
            // -f keeps cupsd in the foreground, so the forked process stays the scheduler. execlp
            // returns only on failure; _exit then ends the child without running the test
            // program's exit handlers.
            execlp("cupsd", "cupsd", "-f", "-c", (root + "/cupsd.conf").c_str(), "-s",
                   (root + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready when it answers on its socket (bounded wait).
        setenv("CUPS_SERVER", socket.c_str(), 1);
        // At most 200 waits of 50 ms, about 10 seconds plus the time lpstat takes. After a timeout
        // cupsd stays set, so TearDown still stops it.
        for (int i = 0; i < 200; ++i) {
            if (std::filesystem::exists(socket) && std::system("lpstat -r >/dev/null 2>&1") == 0) return "";
            int status = 0;
            if (waitpid(cupsd, &status, WNOHANG) == cupsd) {
                cupsd = -1;
                return "cupsd did not start here: " + Shell("tail -3 " + Quote(root + "/log/error_log"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "cupsd did not answer on its socket";
    }

    // Runs after a skip as well. The scheduler is waited for before dir is destroyed, and
    // CUPS_SERVER is cleared so that later tests do not look for a dead socket.
    void TearDown() override {
        if (cupsd > 0) {
            kill(cupsd, SIGTERM);
            waitpid(cupsd, nullptr, 0);
        }
        unsetenv("CUPS_SERVER");
        CtlTest::TearDown();
    }
};

TEST_F(CupsQueueTest, APrintJobGoesThroughARealQueueIntoItsPdf) {
    std::string why = StartScheduler();
    if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler for this test: " << why;
    std::string out = dir / "out/queue.pdf";
    std::string add = "lpadmin -p testpdf -E -v " + Quote("file://" + out) + " -m " + kPdfModel + " 2>&1";
    std::string added = Shell(add);
    if (Shell("lpstat -p testpdf 2>&1").find("testpdf") == std::string::npos)
        GTEST_SKIP() << "the PDF printer driver is missing (cups-filters / printer-driver-cups-pdf): " << added;
    ASSERT_EQ(std::system("lpadmin -d testpdf >/dev/null 2>&1"), 0);

    std::vector<platform::PrinterInfo> printers = platform::ListPrinters();
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_EQ(printers[0].name, "testpdf");
    EXPECT_TRUE(printers[0].isDefault);
    EXPECT_FALSE(printers[0].papers.empty());
    EXPECT_EQ(printers[1].name, platform::kPdfPrinterName);
    EXPECT_FALSE(printers[1].isDefault) << "CUPS has a default";

    // With PD_RETURNDEFAULT no dialog appears and the default printer is returned; hDevMode and
    // hDevNames must be null on entry, which the empty braces ensure.
    PRINTDLGA pd{};
    pd.lStructSize = PRINTDLG_STRUCT_SIZE;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlgA(&pd)) << CommDlgExtendedError();
    const char* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
    EXPECT_STREQ(names + 268, "testpdf");
    GlobalUnlock(pd.hDevNames);
    HDC dc = pd.hDC;
    ASSERT_NE(dc, nullptr);
    DOCINFOA di{sizeof di, "VEze Print Job", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &di), 0);
    // Twelve points in device pixels: at 600 dpi, 12 * 600 / 72 = 100. The minus sign asks for
    // character height rather than cell height.
    HFONT font = CreateFontA(-MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, 500, 0, 0, 0, DEFAULT_CHARSET,
                             OUT_DEVICE_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Courier New");
    SelectObject(dc, font);
    for (int page = 1; page <= 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        std::string text = "Through the queue, page " + std::to_string(page);
        TextOutA(dc, 200, 200, text.c_str(), static_cast<int>(text.size()));
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0) << "submitted to the queue";
    // A font still selected into a DC must not be deleted, so a stock font takes its place first.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteDC(dc);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
    // The queue writes the file when the job is done (bounded wait).
    std::string info;
    // Up to 300 waits of 100 ms, about 30 seconds. The file can exist before it is complete, so
    // the loop ends early only when pdfinfo finds a page count in it.
    for (int i = 0; i < 300; ++i) {
        if (std::filesystem::exists(out)) {
            info = Shell("pdfinfo " + Quote(out) + " 2>/dev/null");
            if (info.find("Pages:") != std::string::npos) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(info.find("Pages:"), std::string::npos)
        << "no PDF from the queue: " << Shell("tail -5 " + Quote(dir / "log/error_log"));
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    std::string text = Shell("pdftotext " + Quote(out) + " -");
    EXPECT_NE(text.find("Through the queue, page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Through the queue, page 2"), std::string::npos) << text;
    // grep -c prints a count such as 2. Empty output or a bare 0 holds nothing but the excluded
    // characters, so the search answers npos and the check fails.
    EXPECT_NE(
        Shell("grep -c 'VEze Print Job' " + Quote(dir / "log/page_log") + " 2>/dev/null").find_first_not_of("0\n"),
        std::string::npos)
        << "the job carries its title: " << Shell("cat " + Quote(dir / "log/page_log"));
}

}  // namespace
