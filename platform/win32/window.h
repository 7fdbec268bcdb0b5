/*
 * Declares the window side of the layer, from class registration to the message loop. A program
 * registers a class with its window procedure, creates windows of that class, then loops over
 * GetMessageW, TranslateMessage and DispatchMessageW, which hands each window message to that
 * procedure; what the procedure does not handle goes on to DefWindowProcW. Sent messages return
 * the procedure's result, while posted ones wait in a thread's queue for the loop. Window words
 * hold per-window state, including the procedure itself, and the packing helpers split and join
 * the 16-bit halves that messages carry in wParam and lParam.
 */
#pragma once
// Windows: classes, creation and destruction, window words, text, geometry,
// painting, sending and posting, the message loop and timers. Windows are
// 32-bit ids into a table with a generation count (a destroyed window's
// handle fails cleanly); nothing here needs a display. The C++ services
// beneath (modal loops, surfaces, test helpers) are in platform/window/*.h.
#include "platform/loader/loader.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"
#include "platform/win32/visual_types.h"

using HINSTANCE = HMODULE;
using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// Error codes of the window functions.
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_NO_TIMERS_AVAILABLE = 1405;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_TIMEOUT = 1460;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
// Redraws the whole client area when its width changes; CS_VREDRAW does so for the height.
constexpr UINT CS_HREDRAW = 0x0002;
// Without this style a window gets a second plain button-down message instead of a double-click
// message.
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Equals WS_BORDER | WS_DLGFRAME, so test for a caption with (style & WS_CAPTION) == WS_CAPTION; a
// window with only a border also gives a non-zero result under &.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The box meaning belongs to
// windows with a system menu, the other to controls in a dialog.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;

// The lowest int, so it cannot be mistaken for a real coordinate or size.
constexpr int CW_USEDEFAULT = int(0x80000000);

// Special windows.
inline HWND const HWND_DESKTOP = nullptr;
// The same null value as HWND_DESKTOP; the function that receives it decides which meaning
// applies.
inline HWND const HWND_TOP = make_handle<HWND>(0);
inline HWND const HWND_BOTTOM = make_handle<HWND>(1);
// make_handle widens the 32-bit id with zeros, so on a 64-bit build this is 0x00000000FFFFFFFF and
// differs from a pointer cast from -1. Compare against these constants rather than a cast of a
// negative number.
inline HWND const HWND_TOPMOST = make_handle<HWND>(0xFFFFFFFFu);
inline HWND const HWND_NOTOPMOST = make_handle<HWND>(0xFFFFFFFEu);
inline HWND const HWND_BROADCAST = make_handle<HWND>(0xFFFF);
inline HWND const HWND_MESSAGE = make_handle<HWND>(0xFFFFFFFDu);

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // Extra bytes kept for each window, reached with the non-negative indexes of the window word
  // functions.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;  // a brush, or a COLOR_* index + 1
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};
struct WNDCLASSEXW {
  // Set to sizeof(WNDCLASSEXW) before the record is passed on.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};
struct CREATESTRUCTW {
  // The last argument of CreateWindowExW, which is how a creator hands its own data to the window
  // procedure during WM_NCCREATE and WM_CREATE.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // Height comes before width and y before x, the reverse of the CreateWindowExW arguments, so
  // fill or read these fields by name.
  int cy;
  int cx;
  int y;
  int x;
  // Signed here although the WS_ constants are DWORD: a WS_POPUP window gives a negative value.
  // Convert to DWORD before comparing or widening.
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

struct PAINTSTRUCT {
  HDC hdc;
  // Non-zero when the background still has to be erased by the painter.
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
struct NCCALCSIZE_PARAMS {
  // On entry to WM_NCCALCSIZE these are the new window rectangle, the old window rectangle and the
  // old client rectangle; on return the first holds the new client rectangle.
  RECT rgrc[3];
  WINDOWPOS* lppos;
};
struct NMHDR {
  // Larger notification records place an NMHDR first, so WM_NOTIFY's lParam can be read as this
  // type, and then cast to the full record once code is known.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;
// WM_HELP's record (lParam). A message box's Help button (MB_HELP) sends it
// to the box's owner: iContextType HELPINFO_WINDOW, iCtrlId 0 (the box is a
// top-level window), hItemHandle the box, dwContextId 0, MousePos the
// cursor.
constexpr int HELPINFO_WINDOW = 0x0001;
constexpr int HELPINFO_MENUITEM = 0x0002;
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  void* hItemHandle;  // the window (or menu) the help is about
  ULONG_PTR dwContextId;  // DWORD_PTR
  POINT MousePos;
};
using LPHELPINFO = HELPINFO*;

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// Window words.
constexpr int GWLP_WNDPROC = -4;
// Negative indexes name built-in values, while indexes from 0 up address the class's cbWndExtra
// bytes, so the two cannot collide.
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_WNDPROC = GWLP_WNDPROC;
constexpr int GWL_ID = GWLP_ID;
constexpr int GWL_USERDATA = GWLP_USERDATA;
// Dialog words (the dialog manager keeps them at these window-word offsets).
constexpr int DWLP_MSGRESULT = 0;
// The dialog words are eight bytes apart because each holds a pointer-sized value. DWLP_USER
// starts at 16, so a pointer stored there fills bytes 16 to 23 and needs at least 24 extra bytes.
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;
// Class words.
constexpr int GCLP_MENUNAME = -8;
constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HICON = -14;
constexpr int GCLP_HMODULE = -16;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;
constexpr int GCLP_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
constexpr int GCLP_HICONSM = -34;

// GetWindow.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// ChildWindowFromPointEx.
constexpr UINT CWP_ALL = 0;
// The skip flags combine with |; CWP_ALL is 0 and leaves out nothing.
constexpr UINT CWP_SKIPINVISIBLE = 1;
constexpr UINT CWP_SKIPDISABLED = 2;
constexpr UINT CWP_SKIPTRANSPARENT = 4;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO flags switch work off. With flags of 0, SetWindowPos moves, resizes and reorders the
// window, so pass SWP_NOMOVE | SWP_NOSIZE when only the order should change.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
// Makes the window recalculate its frame through WM_NCCALCSIZE even when the size stays the same;
// needed after a style change that alters the border.
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;

// ShowWindow.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// WM_SIZE.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_ACTIVATE and WM_MOUSEACTIVATE.
constexpr WORD WA_INACTIVE = 0;
// Arrives in the low word of WM_ACTIVATE's wParam; the high word tells whether the window is
// minimised, so compare LOWORD(wParam) and not the whole value.
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// WM_NCHITTEST.
constexpr LRESULT HTERROR = -2;
// Tells the system to try the windows of the same thread that lie underneath.
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTGROWBOX = 4;
constexpr LRESULT HTSIZE = HTGROWBOX;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTMAXBUTTON = 9;
// The eight sizing hits from here to HTBOTTOMRIGHT run in the same order as the WMSZ_ values, 9
// higher: HTLEFT 10 matches WMSZ_LEFT 1, and HTBOTTOMRIGHT 17 matches WMSZ_BOTTOMRIGHT 8.
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTCLOSE = 20;
constexpr LRESULT HTHELP = 21;

// WM_SIZING: the edge or corner being dragged.
constexpr WPARAM WMSZ_LEFT = 1;
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

// WM_SYSCOMMAND.
constexpr WPARAM SC_SIZE = 0xF000;
// The system uses the low four bits of WM_SYSCOMMAND's wParam itself, so mask with 0xFFF0 before
// comparing: 0xF012 & 0xFFF0 gives SC_MOVE.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_CONTEXTHELP = 0xF180;

// WM_GETDLGCODE.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Painting.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
// The opposite of RDW_INVALIDATE: it takes area out of the pending update instead of adding to it.
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
// These three are ScrollWindowEx flags despite sharing a prefix with the ShowWindow commands;
// SW_INVALIDATE and SW_SHOWMINIMIZED are both 2.
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0x0000;
// Takes the message off the queue. With PM_NOREMOVE the same message is found again by the next
// call.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// SendMessageTimeout.
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// Timers.
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
// In milliseconds, about 24.8 days.
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// Class backgrounds given as a system colour are COLOR_* + 1 (win32/metrics.h).

// Parameter packing.
constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
// Bits above the low 32 are dropped, so a pointer-sized value loses its upper half here.
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// Goes through int16_t to keep the sign: a low word of 0xFFFB gives -5, where LOWORD would give
// 65531. Coordinates left of or above the origin depend on this.
constexpr int GET_X_LPARAM(LPARAM v) { return int(int16_t(v & 0xFFFF)); }
constexpr int GET_Y_LPARAM(LPARAM v) { return int(int16_t((v >> 16) & 0xFFFF)); }
// Each half is cut to 16 bits first, so a negative low half cannot spill into the high one:
// MAKELPARAM(-5, 20) is 0x0014FFFB. The shift is done on a DWORD, which keeps a high half of
// 0x8000 or more from overflowing a signed int.
constexpr LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16)); }
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return WPARAM(DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16)); }
constexpr LRESULT MAKELRESULT(int lo, int hi) { return LRESULT(DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16)); }
constexpr DWORD MAKELONG(int lo, int hi) { return DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16); }
// The signed high word: 0xFF88 reads as -120, a turn towards the user.
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM w) { return short(HIWORD(w)); }
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM w) { return LOWORD(w); }
// A class name given as an atom (a "pointer" below 0x10000).
inline LPCWSTR MAKEINTATOM(ATOM atom) { return reinterpret_cast<LPCWSTR>(uintptr_t(atom)); }
#ifndef IS_INTRESOURCE
// True for values up to 0xFFFF, null among them, so check for null separately where it has its own
// meaning.
#define IS_INTRESOURCE(p) ((uintptr_t(p) >> 16) == 0)
#endif

// ---- Classes --------------------------------------------------------------
ATOM RegisterClassW(const WNDCLASSW* wc);
// Returns the class atom, which MAKEINTATOM turns into a class name argument, or 0 on failure.
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
// Destroy the windows of the class first; the call fails while one remains.
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSW* out);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSEXW* out);
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int size);

// ---- Creation and destruction, relations ----------------------------------
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Forwards with an extended style of 0. For a child window, menu carries the control id that
// GetDlgItem looks for, not a menu.
inline HWND CreateWindowW(LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExW(0, class_name, window_name, style, x, y, width, height, parent, menu, instance, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd);
// Returns the previous parent, or null on failure.
HWND SetParent(HWND child, HWND new_parent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetDesktopWindow();
// Goes on until the callback returns FALSE or the windows run out; param is handed to the callback
// unchanged.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM param);
HWND FindWindowW(LPCWSTR class_name, LPCWSTR window_name);
HWND FindWindowExW(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR window_name);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id);

// ---- Window words ----------------------------------------------------------
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
// Returns the previous value. Since that may itself be 0, clear the last error beforehand to tell
// a stored 0 from a failure.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLongW(HWND hwnd, int index);
// Carries 32 bits only. Pointers, such as the window procedure or an object kept in GWLP_USERDATA,
// need the LongPtr pair, or their upper half is lost.
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);

// ---- Text ------------------------------------------------------------------
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
// size counts the terminating zero and the result does not, so a buffer needs GetWindowTextLengthW
// plus 1 units.
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size);
int GetWindowTextLengthW(HWND hwnd);

// ---- Geometry, visibility, state -------------------------------------------
BOOL GetClientRect(HWND hwnd, LPRECT rect);
// In screen coordinates, unlike GetClientRect, whose left and top are 0.
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// A null window stands for the screen. A RECT can be converted in one call as two points, with a
// count of 2.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
BOOL FlashWindow(HWND hwnd, BOOL invert);
// Grows a wanted client rectangle in place to the window rectangle that holds it, so left and top
// may become negative.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style);
inline BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
HWND WindowFromPoint(POINT point);
// The window region (window coordinates): it clips painting and hit tests;
// the window owns it and deletes it when replaced or destroyed.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies into a region the caller has already created and still owns.
int GetWindowRgn(HWND hwnd, HRGN region);

// ---- Painting --------------------------------------------------------------
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
// A null rectangle means the whole client area, as with InvalidateRect.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN region);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* update, HRGN region, UINT flags);
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
// Pairs with each BeginPaint, which also validates the update area; a WM_PAINT handler that
// validates nothing is sent the message again and again.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
// Hands back a context from GetDC or GetWindowDC; one from BeginPaint goes back through EndPaint.
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update_region,
                   LPRECT update_rect, UINT flags);

// ---- Messages --------------------------------------------------------------
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Waits up to `timeout_ms` for a window of another thread; the result goes to
// *result. HWND_BROADCAST sends to every top-level window. 0 on failure or
// time-out (ERROR_TIMEOUT).
LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout_ms,
                            DWORD_PTR* result);
// Returns before the message is handled, so a pointer in wparam or lparam must not refer to the
// caller's stack.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// The message arrives with a null hwnd, so DispatchMessageW has no window to give it to; the loop
// must pick it out itself.
BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Used by a replacement window procedure to pass messages on to the procedure it got back from
// SetWindowLongPtrW.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
BOOL InSendMessage();

// ---- The message loop ------------------------------------------------------
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
// Call it before DispatchMessageW: it posts character messages for key presses and leaves msg
// itself unchanged.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
// Makes GetMessageW return 0 once the queue is otherwise empty, with exit_code in the WM_QUIT
// message's wParam.
void PostQuitMessage(int exit_code);
BOOL WaitMessage();
DWORD GetMessageTime();
// Packs screen coordinates like a mouse message's lParam; read them with GET_X_LPARAM and
// GET_Y_LPARAM to keep negative positions.
DWORD GetMessagePos();

// ---- Timers ----------------------------------------------------------------
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
// Takes the id the timer was set with or, for a timer without a window, the id SetTimer returned.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- Time of day (the wall clock: message times and timers use the
// injectable clock, GetTickCount) ---------------------------------------------
struct SYSTEMTIME {
  WORD wYear;
  // Counts from 1 for January, whereas wDayOfWeek counts from 0 for Sunday.
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
// Gives UTC; GetLocalTime gives the same moment in the local time zone.
void GetSystemTime(SYSTEMTIME* out);
void GetLocalTime(SYSTEMTIME* out);
