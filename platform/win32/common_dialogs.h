#pragma once
// The common dialogs: file open and save, colour, font and folder choice.
// Headless they show nothing: each asks the scripted responder
// (platform/responder/responder.h) what the user picks, checks the answer as
// the real dialog would (files that must exist, the overwrite question,
// buffer sizes), records it, and fills in the caller's structure. Without an
// answer a dialog is cancelled (FALSE, CommDlgExtendedError() 0). A rule's
// `run` actions are called with a null window (there is none), and the file
// and folder hooks (OFN_ENABLEHOOK, BROWSEINFOW::lpfn) are accepted but never
// called.
// The colour and font dialogs with a hook or a template of their caller's
// (CC_/CF_ENABLEHOOK, _ENABLETEMPLATE, _ENABLETEMPLATEHANDLE) are real modal
// dialogs of the dialog manager instead, carrying the standard control ids
// below so that hooks can find, hide or replace their items; the responder
// answers them through those controls and their OK button.
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

// ---- Errors (CommDlgExtendedError) ------------------------------------------
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_NOHINSTANCE = 0x0004;
constexpr DWORD CDERR_LOADSTRFAILURE = 0x0005;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD CDERR_LOADRESFAILURE = 0x0007;
constexpr DWORD CDERR_LOCKRESFAILURE = 0x0008;
constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
constexpr DWORD CDERR_MEMLOCKFAILURE = 0x000A;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD CDERR_REGISTERMSGFAIL = 0x000C;
constexpr DWORD CFERR_NOFONTS = 0x2001;
constexpr DWORD CFERR_MAXLESSTHANMIN = 0x2002;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
constexpr DWORD CCERR_CHOOSECOLORCODES = 0x5000;

// The error of the calling thread's last common dialog (0: none, or the
// user cancelled).
DWORD CommDlgExtendedError();

// ---- File open and save -------------------------------------------------------
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;       // pairs of description and pattern, each ending with 0, then a final 0
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;        // 1-based pair of lpstrFilter
  LPWSTR lpstrFile;          // in: the initial name; out: the chosen path(s)
  DWORD nMaxFile;            // size of lpstrFile in WCHARs
  LPWSTR lpstrFileTitle;     // out: the name without its folder
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;          // out: where the name starts in lpstrFile
  WORD nFileExtension;       // out: where the extension starts (after the dot)
  LPCWSTR lpstrDefExt;       // appended when the chosen name has no extension
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_SHAREAWARE = 0x00004000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
constexpr DWORD OFN_NOLONGNAMES = 0x00040000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;
constexpr DWORD OFN_ENABLEINCLUDENOTIFY = 0x00400000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;
constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;
constexpr DWORD OFN_FORCESHOWHIDDEN = 0x10000000;

// TRUE with the chosen path(s) in lpstrFile; FALSE when cancelled
// (CommDlgExtendedError() 0) or on an error (FNERR_BUFFERTOOSMALL: the size
// needed, in WCHARs, is in the first two units of lpstrFile, low half first).
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);

// ---- Colour ---------------------------------------------------------------------
using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;      // in with CC_RGBINIT; out: the chosen colour
  COLORREF* lpCustColors;  // 16 custom colours, kept by the caller
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
};
using LPCHOOSECOLORW = CHOOSECOLORW*;

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_SHOWHELP = 0x00000008;
constexpr DWORD CC_ENABLEHOOK = 0x00000010;
constexpr DWORD CC_ENABLETEMPLATE = 0x00000020;
constexpr DWORD CC_ENABLETEMPLATEHANDLE = 0x00000040;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

BOOL ChooseColorW(LPCHOOSECOLORW cc);

// The control ids of the real colour dialog: the red, green and blue edits
// (0..255; typing in them changes the colour), the current colour's swatch,
// and "Add to Custom Colors". The sixteen custom colours are owner-drawn
// buttons COLOUR_DIALOG_CUSTOM_FIRST + 0..15 (a click makes that one
// current; "Add" stores the current colour in the custom slot last clicked).
constexpr int COLOR_RED = 706;
constexpr int COLOR_GREEN = 707;
constexpr int COLOR_BLUE = 708;
constexpr int COLOR_CURRENT = 709;
constexpr int COLOR_ADD = 712;
constexpr int COLOUR_DIALOG_CUSTOM_FIRST = 1200;
// The 48 basic colours (owner-drawn buttons COLOUR_DIALOG_BASIC_FIRST +
// 0..47, row by row; a click makes one current), "Define Custom Colors >>"
// (opens the picker; disabled with CC_PREVENTFULLOPEN), and the picker: the
// hue and saturation field, the luminance bar and their edits (0..240).
constexpr int COLOUR_DIALOG_BASIC_FIRST = 1300;
constexpr int COLOR_MIX = 719;
constexpr int COLOR_RAINBOW = 710;
constexpr int COLOR_LUMSCROLL = 702;
constexpr int COLOR_HUE = 703;
constexpr int COLOR_SAT = 704;
constexpr int COLOR_LUM = 705;

// ---- Font -------------------------------------------------------------------------
using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONTW {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONTW* lpLogFont;   // in with CF_INITTOLOGFONTSTRUCT; out: the chosen font
  INT iPointSize;        // out: tenths of a point
  DWORD Flags;
  COLORREF rgbColors;    // with CF_EFFECTS: the text colour
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  HINSTANCE hInstance;
  LPWSTR lpszStyle;
  WORD nFontType;
  WORD ___MISSING_ALIGNMENT__;
  INT nSizeMin;
  INT nSizeMax;
};
using LPCHOOSEFONTW = CHOOSEFONTW*;

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_SHOWHELP = 0x00000004;
constexpr DWORD CF_ENABLEHOOK = 0x00000008;
constexpr DWORD CF_ENABLETEMPLATE = 0x00000010;
constexpr DWORD CF_ENABLETEMPLATEHANDLE = 0x00000020;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_USESTYLE = 0x00000080;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_APPLY = 0x00000200;
constexpr DWORD CF_ANSIONLY = 0x00000400;
constexpr DWORD CF_SCRIPTSONLY = CF_ANSIONLY;
constexpr DWORD CF_NOVECTORFONTS = 0x00000800;
constexpr DWORD CF_NOSIMULATIONS = 0x00001000;
constexpr DWORD CF_LIMITSIZE = 0x00002000;
constexpr DWORD CF_FIXEDPITCHONLY = 0x00004000;
constexpr DWORD CF_WYSIWYG = 0x00008000;
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;
constexpr DWORD CF_SCALABLEONLY = 0x00020000;
constexpr DWORD CF_TTONLY = 0x00040000;
constexpr DWORD CF_NOFACESEL = 0x00080000;
constexpr DWORD CF_NOSTYLESEL = 0x00100000;
constexpr DWORD CF_NOSIZESEL = 0x00200000;

// nFontType bits.
constexpr WORD SIMULATED_FONTTYPE = 0x8000;
constexpr WORD PRINTER_FONTTYPE = 0x4000;
constexpr WORD SCREEN_FONTTYPE = 0x2000;
constexpr WORD BOLD_FONTTYPE = 0x0100;
constexpr WORD ITALIC_FONTTYPE = 0x0200;
constexpr WORD REGULAR_FONTTYPE = 0x0400;

BOOL ChooseFontW(LPCHOOSEFONTW cf);

// The control ids of the font dialog's template, which hooks look for.
constexpr int FONT_DIALOG_FACE_LABEL = 1088;     // stc1 "&Font:"
constexpr int FONT_DIALOG_STYLE_LABEL = 1089;    // stc2 "Font st&yle:"
constexpr int FONT_DIALOG_SIZE_LABEL = 1090;     // stc3 "&Size:"
constexpr int FONT_DIALOG_COLOUR_LABEL = 1091;   // stc4 "&Color:"
constexpr int FONT_DIALOG_SAMPLE_TEXT = 1092;    // stc5, drawn in the chosen font and colour
constexpr int FONT_DIALOG_FACE_COMBO = 1136;     // cmb1, the faces (sorted, editable)
constexpr int FONT_DIALOG_STYLE_COMBO = 1137;    // cmb2: Regular, Italic, Bold, Bold Italic
constexpr int FONT_DIALOG_SIZE_COMBO = 1138;     // cmb3, points (editable)
constexpr int FONT_DIALOG_COLOUR_COMBO = 1139;   // cmb4, the sixteen colours (item data: the COLORREF)
constexpr int FONT_DIALOG_EFFECTS_GROUP = 1072;  // grp1 "Effects"
constexpr int FONT_DIALOG_SAMPLE_GROUP = 1073;   // grp2 "Sample"
constexpr int FONT_DIALOG_STRIKEOUT = 1040;      // chx1
constexpr int FONT_DIALOG_UNDERLINE = 1041;      // chx2
constexpr int FONT_DIALOG_SCRIPT_LABEL = 1094;   // stc7 "Sc&ript:"
constexpr int FONT_DIALOG_SCRIPT_COMBO = 1140;   // cmb5, the scripts (item data: the character set)
constexpr int FONT_DIALOG_APPLY = 1026;          // psh3, with CF_APPLY (a hook handles its click)
constexpr int FONT_DIALOG_HELP = 1038;           // pshHelp, with CF_SHOWHELP

// The hooked font dialog's own messages: the LOGFONTW it would return now
// (lParam, filled in), and a LOGFONTW to show (lParam).
constexpr UINT WM_CHOOSEFONT_GETLOGFONT = 0x0400 + 1;
constexpr UINT WM_CHOOSEFONT_SETLOGFONT = 0x0400 + 101;

// ---- Folder -------------------------------------------------------------------------
// An item list is our own record of one file-system folder; free it with
// ILFree (or CoTaskMemFree).
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);

struct BROWSEINFOW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;
  LPWSTR pszDisplayName;  // out: the folder's own name (MAX_PATH units)
  LPCWSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
using LPBROWSEINFOW = BROWSEINFOW*;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x00000001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x00000002;
constexpr UINT BIF_STATUSTEXT = 0x00000004;
constexpr UINT BIF_RETURNFSANCESTORS = 0x00000008;
constexpr UINT BIF_EDITBOX = 0x00000010;
constexpr UINT BIF_VALIDATE = 0x00000020;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x00000040;
constexpr UINT BIF_USENEWUI = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
constexpr UINT BIF_BROWSEINCLUDEURLS = 0x00000080;
constexpr UINT BIF_NONEWFOLDERBUTTON = 0x00000200;
constexpr UINT BIF_BROWSEFORCOMPUTER = 0x00001000;
constexpr UINT BIF_BROWSEFORPRINTER = 0x00002000;
constexpr UINT BIF_BROWSEINCLUDEFILES = 0x00004000;

// The chosen folder, or null when cancelled. The callback is not called
// headless.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW bi);
// Copies the folder's path (native form) into `path` (MAX_PATH units).
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR path);
void ILFree(PIDLIST_ABSOLUTE pidl);
// Frees an item list (the only memory the layer hands out this way).
void CoTaskMemFree(void* memory);
