#pragma once
// Printers. The printer list is the profile's [PrinterPorts] section (name
// = driver,port), the default printer its [windows] "device" (name,driver,
// port). Two drivers exist: "delvopdf" writes each job as a PDF file into
// the print folder (or the job's output name), "delvorec" keeps a job log
// and every page as PNG there. A printer context records each page as a
// display list (win32/metafile.h) and hands the finished pages to the
// driver at EndDoc; its GetDeviceCaps answers with the page at the
// printer's resolution (300 dpi unless configured).
#include "platform/win32/dialogs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"

using HANDLE = void*;  // as in win32/thread.h

#include "platform/win32/monitors.h"  // CCHDEVICENAME
constexpr int CCHFORMNAME = 32;

struct DEVMODEW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;  // DMORIENT_*
  short dmPaperSize;    // DMPAPER_*
  short dmPaperLength;  // tenths of a millimetre
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;  // dots per inch
  short dmColor;         // DMCOLOR_*
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};
using LPDEVMODEW = DEVMODEW*;

constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_A4 = 9;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;
// DocumentPropertiesW modes.
constexpr DWORD DM_UPDATE = 1;
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_PROMPT = 4;
constexpr DWORD DM_IN_BUFFER = 8;

struct DEVNAMES {
  WORD wDriverOffset;  // characters from the start of the block
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};
constexpr WORD DN_DEFAULTPRN = 1;

using ABORTPROC = BOOL (*)(HDC, int);

struct DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;  // a file name: the job goes there
  LPCWSTR lpszDatatype;
  DWORD fwType;
};
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;

struct PRINTDLGW {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;   // in/out: a DEVMODEW block
  HGLOBAL hDevNames;  // in/out: a DEVNAMES block
  HDC hDC;            // out with PD_RETURNDC
  DWORD Flags;
  WORD nFromPage, nToPage, nMinPage, nMaxPage, nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  void* lpfnPrintHook;
  void* lpfnSetupHook;
  LPCWSTR lpPrintTemplateName;
  LPCWSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
using LPPRINTDLGW = PRINTDLGW*;
constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;

// Printers by name (null: the default). FALSE with ERROR_INVALID_PRINTER_NAME.
BOOL OpenPrinterW(LPWSTR name, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);
// mode 0: the size of the printer's DEVMODEW. DM_OUT_BUFFER fills `out`
// with the printer's settings (changed by `in` with DM_IN_BUFFER);
// DM_IN_PROMPT shows the settings dialog (the responder's "print" kind with
// the caption "Document Properties"; a `choose_item` with the text
// "Portrait", "Landscape", "Colour" or "Monochrome" sets that choice):
// IDOK or IDCANCEL. DM_UPDATE keeps an accepted result as the printer's own
// settings, which its later device modes and contexts start from.
LONG DocumentPropertiesW(HWND owner, HANDLE printer, LPWSTR name, DEVMODEW* out, const DEVMODEW* in, DWORD mode);
// The print dialog: the responder's "print" kind with the caption "Print"
// and the printer's name as its text. An `answer` IDOK (or a `choose_item`
// by printer name) prints; unanswered, it is cancelled. PD_RETURNDEFAULT
// fills the blocks for the default printer without a dialog.
BOOL PrintDlgW(LPPRINTDLGW pd);

int StartDocW(HDC dc, const DOCINFOW* doc);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);

constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
constexpr DWORD ERROR_PRINT_CANCELLED = 63;
