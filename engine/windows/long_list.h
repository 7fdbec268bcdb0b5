#pragma once
// The engine's own list control (class "Trevik_longlist"): any number of
// UTF-8 lines in compact stores, one selected line, scrolling past the
// 16-bit scroll range, finding by first letter, and in its reordering style
// lines dragged into a new order that the list reports.
#include <cstdint>

#include "platform/win32/window.h"

// Private messages (WM_USER + n).
constexpr UINT LL_ADD = 1075;          // lParam text
constexpr UINT LL_DELETE = 1076;       // wParam index
constexpr UINT LL_FIND = 1077;         // wParam start, lParam text: index or -1
constexpr UINT LL_FIND_EXACT = 1078;   // the same
constexpr UINT LL_COUNT = 1079;
constexpr UINT LL_SELECTION = 1080;    // caret, -1 none
constexpr UINT LL_GET_TEXT = 1081;     // wParam index, lParam buffer: length or -1
constexpr UINT LL_TEXT_LENGTH = 1082;  // wParam index: length or -1
constexpr UINT LL_INSERT = 1083;       // wParam position, lParam text
constexpr UINT LL_RESET = 1084;
constexpr UINT LL_SELECT = 1085;       // wParam index or -1: the new caret
constexpr UINT LL_SET_ITEMS = 1091;    // wParam count, lParam const char* const* texts
constexpr UINT LL_GET_ORDER = 1092;    // lParam int32_t[count] (reordering style)
constexpr UINT LL_ROW_OFFSET = 1093;   // wParam index: pixel offset of its row
// Notifications to the parent (WM_COMMAND, code in the high word).
constexpr WORD LLN_ACTIVATE = 1086;
constexpr WORD LLN_KILLFOCUS = 1087;
constexpr WORD LLN_SELCHANGE = 1088;
constexpr WORD LLN_SETFOCUS = 1089;
// Styles.
constexpr DWORD LLS_REORDER = 0x2;
constexpr DWORD LLS_PARTIAL_ROW = 0x100;

// Longest line text: a longer one is cut on a character boundary.
constexpr int LONGLIST_MAX_LINE = 65535;

LRESULT longlist_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Fills the list anew; the count in the reordering style (0 for no lines),
// else 0.
int longlist_set_items(HWND list, const char* const* texts, int count);
// Moves the selection (clamped to the lines); with `notify` the parent hears
// of the change.
void longlist_set_caret(HWND list, int index, int notify);

// What a list shows now, for its owner's layout: first visible line, rows
// (with a partly visible last one), fully visible rows and row height. False
// when the list holds no record.
struct longlist_view_info {
  int top, rows, full_rows, row_height, count, caret;
};
bool longlist_view(HWND list, longlist_view_info* view);
