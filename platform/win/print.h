// Printing: printer device contexts (a PDF page at the printer's resolution), print jobs and
// pages, the page escapes, and the print and printer-setup dialog over the CUPS destinations
// and the always-present "PDF file" printer. Provided by the GUI half of the layer.
#pragma once

#include <string>
#include <vector>

#include "types.h"

// Print jobs.
typedef BOOL (*ABORTPROC)(HDC, int);

struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;  // a file to keep the job in instead of the printer, or null
    LPCSTR lpszDatatype;
    DWORD fwType;
};

#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)

int StartDocA(HDC hdc, const DOCINFOA* info);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);

// Escapes.
#define NEWFRAME 1
#define QUERYESCSUPPORT 8
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
int Escape(HDC hdc, int escape, int inCount, LPCSTR in, LPVOID out);

// Device modes and device names.
#define CCHDEVICENAME 32
#define CCHFORMNAME 32

struct DEVMODEA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    int16_t dmOrientation;
    int16_t dmPaperSize;
    int16_t dmPaperLength;  // tenths of a millimetre
    int16_t dmPaperWidth;
    int16_t dmScale;
    int16_t dmCopies;
    int16_t dmDefaultSource;
    int16_t dmPrintQuality;
    int16_t dmColor;
    int16_t dmDuplex;
    int16_t dmYResolution;
    int16_t dmTTOption;
    int16_t dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156, "the device mode the program copies is 156 bytes");
typedef DEVMODEA* LPDEVMODEA;

#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_COPIES 0x00000100
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_USER 256

struct DEVNAMES {
    WORD wDriverOffset;  // offsets from the start of the block
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
#define DN_DEFAULTPRN 0x0001

// The image the layer fills: driver at 8, device at 268, output port at 300, 560 bytes.
#define DEVNAMES_IMAGE_SIZE 560

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* mode);

// The print dialog.
typedef UINT_PTR (*LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGA {
    DWORD lStructSize;  // 66, the size the program was written for
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPPRINTHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
typedef PRINTDLGA* LPPRINTDLGA;
#define PRINTDLG_STRUCT_SIZE 66

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000

#define PDERR_SETUPFAILURE 0x1001
#define PDERR_PARSEFAILURE 0x1002
#define PDERR_RETDEFFAILURE 0x1003
#define PDERR_LOADDRVFAILURE 0x1004
#define PDERR_GETDEVMODEFAIL 0x1005
#define PDERR_INITFAILURE 0x1006
#define PDERR_NODEVICES 0x1007
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_DNDMMISMATCH 0x1009
#define PDERR_CREATEICFAILURE 0x100A
#define PDERR_PRINTERNOTFOUND 0x100B

BOOL PrintDlgA(LPPRINTDLGA pd);

// Ids of the print dialog's controls (tests drive it by them).
#define PRINTDLG_ID_PRINTER 1139
#define PRINTDLG_ID_PAPER 1137
#define PRINTDLG_ID_PORTRAIT 1056
#define PRINTDLG_ID_LANDSCAPE 1057

namespace platform {

// The printer the layer always offers: pages kept as a PDF file the user names.
inline constexpr const char* kPdfPrinterName = "PDF file";
// The driver name in device names.
inline constexpr const char* kPrinterDriverName = "tabulor";

struct PaperSize {
    std::string name;  // as shown ("A4", "Letter", a CUPS media name)
    int dmPaper = 0;   // DMPAPER_ code, DMPAPER_USER for the others
    double widthMm = 0, heightMm = 0;
    std::string media;  // the CUPS media keyword ("iso_a4_210x297mm"), "" for the PDF printer
};

struct PrinterInfo {
    std::string name;
    bool pdf = false;  // the PDF file printer
    bool isDefault = false;
    std::vector<PaperSize> papers;
    int defaultPaper = 0;  // index into papers
};

// The printers: the CUPS destinations (the CUPS default first marked) and "PDF file", which
// is the default when CUPS has none. Read afresh on each call.
std::vector<PrinterInfo> ListPrinters();
// The resolution of printer device contexts, dots per inch.
inline constexpr int kPrinterDpi = 300;

}  // namespace platform
