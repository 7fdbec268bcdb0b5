/*
 * Turns one list of window messages into compile-time constants, builds filter ranges from them,
 * and declares the way back from a number to its text. The list is a macro that takes another
 * macro, so whoever expands it decides what a row becomes. The order matters: table first, then
 * its expansion into constants, then the ranges, which use those constants by name. A number
 * identifies a message by itself only below WM_USER (0x0400). From there on several kinds of
 * window reuse the same values, so the receiving window's class must be known before a number is
 * interpreted.
 */
#pragma once
// Every window message number the system uses, in one table: the standard
// ones, those of the standard controls and dialogs, and the private ones that
// our own windows and the hosts exchange. Each row is (name, number, one-line
// meaning); the constants and the name lookup are both made from it, so a
// number is written exactly once.
#include "platform/win32/types.h"

// X is applied to each row with nothing between the results, so the macro passed in must supply
// its own semicolon or comma. Every row but the last ends in a backslash with nothing after it; a
// // comment inside the table would swallow all the rows below it. Rows are grouped by owner, not
// sorted by number: the BM_ rows (0x00F0) stand before the EM_ rows (0x00B0). Position still
// matters where numbers repeat. 0x0465 is UDM_SETRANGE, ACM_PLAY and PSM_SETCURSEL, and lookup
// reports the first, so inserting a row above another with its number changes what is reported.
#define DELVO_MESSAGE_TABLE(X)                                                               \
  X(WM_NULL, 0x0000, "does nothing")                                                         \
  X(WM_CREATE, 0x0001, "window created; lParam CREATESTRUCTW*; -1 refuses")                   \
  X(WM_DESTROY, 0x0002, "window being destroyed (parent before children)")                   \
  X(WM_MOVE, 0x0003, "client origin moved; lParam x, y in the parent")                        \
  X(WM_SIZE, 0x0005, "client size changed; wParam SIZE_*, lParam width, height")             \
  X(WM_ACTIVATE, 0x0006, "activation; wParam WA_*, lParam the other window")                  \
  X(WM_SETFOCUS, 0x0007, "focus gained; wParam the window that lost it")                      \
  X(WM_KILLFOCUS, 0x0008, "focus lost; wParam the window that gains it")                      \
  X(WM_ENABLE, 0x000A, "enabled state changed; wParam the new state")                         \
  X(WM_SETREDRAW, 0x000B, "redraw on or off")                                                 \
  X(WM_SETTEXT, 0x000C, "set the window text; lParam the text")                               \
  X(WM_GETTEXT, 0x000D, "copy the text; wParam buffer size in UTF-16 units")                 \
  X(WM_GETTEXTLENGTH, 0x000E, "text length in UTF-16 units")                                  \
  X(WM_PAINT, 0x000F, "paint the update region")                                              \
  X(WM_CLOSE, 0x0010, "close request; the default destroys the window")                      \
  X(WM_QUERYENDSESSION, 0x0011, "session ending query")                                       \
  X(WM_QUIT, 0x0012, "ends the message loop; wParam exit code")                               \
  X(WM_QUERYOPEN, 0x0013, "restore from icon query")                                          \
  X(WM_ERASEBKGND, 0x0014, "erase the background; wParam the DC")                             \
  X(WM_SYSCOLORCHANGE, 0x0015, "system colours changed")                                      \
  X(WM_ENDSESSION, 0x0016, "session ends")                                                    \
  X(WM_SHOWWINDOW, 0x0018, "window shown or hidden; wParam the new state")                    \
  X(WM_CTLCOLOR, 0x0019, "control colours (old form)")                                        \
  X(WM_SETTINGCHANGE, 0x001A, "system setting changed")                                       \
  X(WM_ACTIVATEAPP, 0x001C, "application activated or deactivated")                           \
  X(WM_FONTCHANGE, 0x001D, "font list changed")                                               \
  X(WM_CANCELMODE, 0x001F, "cancel capture and modes")                                        \
  X(WM_SETCURSOR, 0x0020, "set the cursor; wParam window, lParam hit code, message")          \
  X(WM_MOUSEACTIVATE, 0x0021, "click in an inactive window; returns MA_*")                    \
  X(WM_CHILDACTIVATE, 0x0022, "child activated")                                              \
  X(WM_GETMINMAXINFO, 0x0024, "size limits query")                                            \
  X(WM_ICONERASEBKGND, 0x0027, "erase an iconic window's background")                         \
  X(WM_NEXTDLGCTL, 0x0028, "move the dialog focus")                                           \
  X(WM_DRAWITEM, 0x002B, "owner draw; lParam DRAWITEMSTRUCT*")                                \
  X(WM_MEASUREITEM, 0x002C, "owner-draw measure; lParam MEASUREITEMSTRUCT*")                  \
  X(WM_DELETEITEM, 0x002D, "owner-draw item deleted")                                         \
  X(WM_VKEYTOITEM, 0x002E, "list box key; wParam key, caret")                                 \
  X(WM_CHARTOITEM, 0x002F, "list box character")                                              \
  X(WM_SETFONT, 0x0030, "set the font; wParam HFONT, lParam redraw")                          \
  X(WM_GETFONT, 0x0031, "the font set by WM_SETFONT")                                         \
  X(WM_QUERYDRAGICON, 0x0037, "icon for dragging a minimised window")                         \
  X(WM_COMPAREITEM, 0x0039, "owner-draw sort comparison")                                     \
  X(WM_WINDOWPOSCHANGING, 0x0046, "position about to change; lParam WINDOWPOS*")              \
  X(WM_WINDOWPOSCHANGED, 0x0047, "position changed; lParam WINDOWPOS*")                       \
  X(WM_NOTIFY, 0x004E, "control notification; lParam NMHDR*")                                 \
  X(WM_HELP, 0x0053, "F1 help request")                                                       \
  X(WM_NOTIFYFORMAT, 0x0055, "notification text format query")                                \
  X(WM_CONTEXTMENU, 0x007B, "context menu; wParam window, lParam screen point")               \
  X(WM_STYLECHANGING, 0x007C, "style about to change")                                        \
  X(WM_STYLECHANGED, 0x007D, "style changed")                                                 \
  X(WM_DISPLAYCHANGE, 0x007E, "display resolution changed")                                   \
  X(WM_GETICON, 0x007F, "the window's icon")                                                  \
  X(WM_SETICON, 0x0080, "set the window's icon; wParam ICON_SMALL or ICON_BIG")               \
  X(WM_NCCREATE, 0x0081, "first creation message; FALSE refuses")                            \
  X(WM_NCDESTROY, 0x0082, "last message a window receives")                                   \
  X(WM_NCCALCSIZE, 0x0083, "client rectangle from the window rectangle; lParam RECT*")        \
  X(WM_NCHITTEST, 0x0084, "which part is at a screen point; returns HT*")                     \
  X(WM_NCPAINT, 0x0085, "paint the frame")                                                    \
  X(WM_NCACTIVATE, 0x0086, "frame active or inactive; wParam the new state")                  \
  X(WM_GETDLGCODE, 0x0087, "which keys a control wants; returns DLGC_*")                      \
  X(WM_NCMOUSEMOVE, 0x00A0, "mouse move over the frame; wParam hit code")                     \
  X(WM_NCLBUTTONDOWN, 0x00A1, "left press on the frame; wParam hit code")                     \
  X(WM_NCLBUTTONUP, 0x00A2, "left release on the frame")                                      \
  X(WM_NCLBUTTONDBLCLK, 0x00A3, "left double click on the frame")                             \
  X(WM_NCRBUTTONDOWN, 0x00A4, "right press on the frame")                                     \
  X(WM_NCRBUTTONUP, 0x00A5, "right release on the frame")                                     \
  X(SBM_SETPOS, 0x00E0, "scroll bar: set position")                                           \
  X(SBM_GETPOS, 0x00E1, "scroll bar: position")                                               \
  X(SBM_SETRANGE, 0x00E2, "scroll bar: set range")                                            \
  X(SBM_GETRANGE, 0x00E3, "scroll bar: range")                                                \
  X(SBM_ENABLE_ARROWS, 0x00E4, "scroll bar: enable arrows")                                   \
  X(SBM_SETRANGEREDRAW, 0x00E6, "scroll bar: set range and redraw")                           \
  X(SBM_SETSCROLLINFO, 0x00E9, "scroll bar: set SCROLLINFO")                                  \
  X(SBM_GETSCROLLINFO, 0x00EA, "scroll bar: SCROLLINFO")                                      \
  X(BM_GETCHECK, 0x00F0, "button: check state")                                               \
  X(BM_SETCHECK, 0x00F1, "button: set check state (no notification)")                         \
  X(BM_GETSTATE, 0x00F2, "button: pushed, focus and check state")                             \
  X(BM_SETSTATE, 0x00F3, "button: set pushed state")                                          \
  X(BM_SETSTYLE, 0x00F4, "button: set style")                                                 \
  X(BM_CLICK, 0x00F5, "button: simulate a click")                                             \
  X(BM_GETIMAGE, 0x00F6, "button: image")                                                     \
  X(BM_SETIMAGE, 0x00F7, "button: set image")                                                 \
  X(EM_GETSEL, 0x00B0, "edit: selection in UTF-16 units")                                     \
  X(EM_SETSEL, 0x00B1, "edit: set selection in UTF-16 units")                                 \
  X(EM_GETRECT, 0x00B2, "edit: formatting rectangle")                                         \
  X(EM_SETRECT, 0x00B3, "edit: set formatting rectangle")                                     \
  X(EM_SETRECTNP, 0x00B4, "edit: set formatting rectangle, no redraw")                        \
  X(EM_SCROLL, 0x00B5, "edit: scroll vertically")                                             \
  X(EM_LINESCROLL, 0x00B6, "edit: scroll by lines")                                           \
  X(EM_SCROLLCARET, 0x00B7, "edit: scroll the caret into view")                               \
  X(EM_GETMODIFY, 0x00B8, "edit: modified flag")                                              \
  X(EM_SETMODIFY, 0x00B9, "edit: set modified flag")                                          \
  X(EM_GETLINECOUNT, 0x00BA, "edit: line count")                                              \
  X(EM_LINEINDEX, 0x00BB, "edit: first character of a line")                                  \
  X(EM_LINELENGTH, 0x00C1, "edit: length of a line")                                          \
  X(EM_REPLACESEL, 0x00C2, "edit: replace the selection")                                     \
  X(EM_GETLINE, 0x00C4, "edit: copy a line")                                                  \
  X(EM_LIMITTEXT, 0x00C5, "edit: set the text limit")                                         \
  X(EM_CANUNDO, 0x00C6, "edit: undo possible")                                                \
  X(EM_UNDO, 0x00C7, "edit: undo")                                                            \
  X(EM_LINEFROMCHAR, 0x00C9, "edit: line of a character")                                     \
  X(EM_SETTABSTOPS, 0x00CB, "edit: set tab stops")                                            \
  X(EM_SETPASSWORDCHAR, 0x00CC, "edit: set password character")                               \
  X(EM_EMPTYUNDOBUFFER, 0x00CD, "edit: forget undo")                                          \
  X(EM_GETFIRSTVISIBLELINE, 0x00CE, "edit: first visible line")                               \
  X(EM_SETREADONLY, 0x00CF, "edit: set read-only")                                            \
  X(EM_GETPASSWORDCHAR, 0x00D2, "edit: password character")                                   \
  X(EM_SETMARGINS, 0x00D3, "edit: set margins")                                               \
  X(EM_GETMARGINS, 0x00D4, "edit: margins")                                                   \
  X(EM_GETLIMITTEXT, 0x00D5, "edit: text limit")                                              \
  X(EM_POSFROMCHAR, 0x00D6, "edit: position of a character")                                  \
  X(EM_CHARFROMPOS, 0x00D7, "edit: character at a position")                                  \
  X(WM_KEYDOWN, 0x0100, "key pressed; wParam virtual key")                                    \
  X(WM_KEYUP, 0x0101, "key released")                                                         \
  X(WM_CHAR, 0x0102, "character; wParam one UTF-16 unit")                                     \
  X(WM_DEADCHAR, 0x0103, "dead key character")                                                \
  X(WM_SYSKEYDOWN, 0x0104, "key pressed with Alt (or with no focus)")                         \
  X(WM_SYSKEYUP, 0x0105, "key released with Alt")                                             \
  X(WM_SYSCHAR, 0x0106, "character with Alt")                                                 \
  X(WM_UNICHAR, 0x0109, "character as a code point")                                          \
  X(WM_INITDIALOG, 0x0110, "dialog initialisation; lParam the creation parameter")            \
  X(WM_COMMAND, 0x0111, "command; wParam code << 16 | id, lParam control window")             \
  X(WM_SYSCOMMAND, 0x0112, "system command; wParam SC_*")                                     \
  X(WM_TIMER, 0x0113, "timer due; wParam id, lParam TIMERPROC")                               \
  X(WM_HSCROLL, 0x0114, "horizontal scroll; wParam pos << 16 | SB_*")                         \
  X(WM_VSCROLL, 0x0115, "vertical scroll; wParam pos << 16 | SB_*")                           \
  X(WM_INITMENU, 0x0116, "menu about to open")                                                \
  X(WM_INITMENUPOPUP, 0x0117, "pop-up menu about to open")                                    \
  X(WM_MENUSELECT, 0x011F, "menu item highlighted")                                           \
  X(WM_MENUCHAR, 0x0120, "unmatched menu mnemonic")                                           \
  X(WM_ENTERIDLE, 0x0121, "modal loop idle")                                                  \
  X(WM_CTLCOLORMSGBOX, 0x0132, "message box colours")                                         \
  X(WM_CTLCOLOREDIT, 0x0133, "edit colours; returns a brush")                                 \
  X(WM_CTLCOLORLISTBOX, 0x0134, "list box colours; returns a brush")                          \
  X(WM_CTLCOLORBTN, 0x0135, "button colours; returns a brush")                                \
  X(WM_CTLCOLORDLG, 0x0136, "dialog colours; returns a brush")                                \
  X(WM_CTLCOLORSCROLLBAR, 0x0137, "scroll bar colours; returns a brush")                      \
  X(WM_CTLCOLORSTATIC, 0x0138, "static colours; returns a brush")                             \
  X(CB_GETEDITSEL, 0x0140, "combo box: edit selection")                                       \
  X(CB_LIMITTEXT, 0x0141, "combo box: edit text limit")                                       \
  X(CB_SETEDITSEL, 0x0142, "combo box: set edit selection")                                   \
  X(CB_ADDSTRING, 0x0143, "combo box: add a string")                                          \
  X(CB_DELETESTRING, 0x0144, "combo box: delete a string")                                    \
  X(CB_DIR, 0x0145, "combo box: add file names")                                              \
  X(CB_GETCOUNT, 0x0146, "combo box: item count")                                             \
  X(CB_GETCURSEL, 0x0147, "combo box: selected item")                                         \
  X(CB_GETLBTEXT, 0x0148, "combo box: copy an item's text")                                   \
  X(CB_GETLBTEXTLEN, 0x0149, "combo box: an item's text length")                              \
  X(CB_INSERTSTRING, 0x014A, "combo box: insert a string")                                    \
  X(CB_RESETCONTENT, 0x014B, "combo box: remove all items")                                   \
  X(CB_FINDSTRING, 0x014C, "combo box: find by prefix")                                       \
  X(CB_SELECTSTRING, 0x014D, "combo box: select by prefix (no notification)")                 \
  X(CB_SETCURSEL, 0x014E, "combo box: select an item (no notification)")                      \
  X(CB_SHOWDROPDOWN, 0x014F, "combo box: show or hide the list")                              \
  X(CB_GETITEMDATA, 0x0150, "combo box: item data")                                           \
  X(CB_SETITEMDATA, 0x0151, "combo box: set item data")                                       \
  X(CB_GETDROPPEDCONTROLRECT, 0x0152, "combo box: dropped list rectangle")                    \
  X(CB_SETITEMHEIGHT, 0x0153, "combo box: set item height")                                   \
  X(CB_GETITEMHEIGHT, 0x0154, "combo box: item height")                                       \
  X(CB_GETDROPPEDSTATE, 0x0157, "combo box: list shown")                                      \
  X(CB_FINDSTRINGEXACT, 0x0158, "combo box: find exactly")                                    \
  X(CB_GETTOPINDEX, 0x015B, "combo box: first visible item")                                  \
  X(CB_SETTOPINDEX, 0x015C, "combo box: set first visible item")                              \
  X(CB_GETHORIZONTALEXTENT, 0x015D, "combo box: scrollable width")                            \
  X(CB_SETHORIZONTALEXTENT, 0x015E, "combo box: set scrollable width")                        \
  X(CB_GETDROPPEDWIDTH, 0x015F, "combo box: dropped list width")                              \
  X(CB_SETDROPPEDWIDTH, 0x0160, "combo box: set dropped list width")                          \
  X(STM_SETICON, 0x0170, "static: set icon")                                                  \
  X(STM_GETICON, 0x0171, "static: icon")                                                      \
  X(STM_SETIMAGE, 0x0172, "static: set image")                                                \
  X(STM_GETIMAGE, 0x0173, "static: image")                                                    \
  X(LB_ADDSTRING, 0x0180, "list box: add a string")                                           \
  X(LB_INSERTSTRING, 0x0181, "list box: insert a string")                                     \
  X(LB_DELETESTRING, 0x0182, "list box: delete a string")                                     \
  X(LB_RESETCONTENT, 0x0184, "list box: remove all items")                                    \
  X(LB_SETSEL, 0x0185, "list box: select in a multiple list (no notification)")              \
  X(LB_SETCURSEL, 0x0186, "list box: select an item (no notification)")                       \
  X(LB_GETSEL, 0x0187, "list box: item selected")                                             \
  X(LB_GETCURSEL, 0x0188, "list box: selected item")                                          \
  X(LB_GETTEXT, 0x0189, "list box: copy an item's text")                                      \
  X(LB_GETTEXTLEN, 0x018A, "list box: an item's text length")                                 \
  X(LB_GETCOUNT, 0x018B, "list box: item count")                                              \
  X(LB_SELECTSTRING, 0x018C, "list box: select by prefix")                                    \
  X(LB_DIR, 0x018D, "list box: add file names")                                               \
  X(LB_GETTOPINDEX, 0x018E, "list box: first visible item")                                   \
  X(LB_FINDSTRING, 0x018F, "list box: find by prefix")                                        \
  X(LB_GETSELCOUNT, 0x0190, "list box: selected count")                                       \
  X(LB_GETSELITEMS, 0x0191, "list box: selected items")                                       \
  X(LB_SETTABSTOPS, 0x0192, "list box: set tab stops")                                        \
  X(LB_GETHORIZONTALEXTENT, 0x0193, "list box: scrollable width")                             \
  X(LB_SETHORIZONTALEXTENT, 0x0194, "list box: set scrollable width")                         \
  X(LB_SETCOLUMNWIDTH, 0x0195, "list box: set column width")                                  \
  X(LB_SETTOPINDEX, 0x0197, "list box: set first visible item")                               \
  X(LB_GETITEMRECT, 0x0198, "list box: item rectangle")                                       \
  X(LB_GETITEMDATA, 0x0199, "list box: item data")                                            \
  X(LB_SETITEMDATA, 0x019A, "list box: set item data")                                        \
  X(LB_SELITEMRANGE, 0x019B, "list box: select a range")                                      \
  X(LB_SETCARETINDEX, 0x019E, "list box: set caret item")                                     \
  X(LB_GETCARETINDEX, 0x019F, "list box: caret item")                                         \
  X(LB_SETITEMHEIGHT, 0x01A0, "list box: set item height")                                    \
  X(LB_GETITEMHEIGHT, 0x01A1, "list box: item height")                                        \
  X(LB_FINDSTRINGEXACT, 0x01A2, "list box: find exactly")                                     \
  X(LB_ITEMFROMPOINT, 0x01A9, "list box: item at a point")                                    \
  X(WM_MOUSEMOVE, 0x0200, "mouse moved; wParam MK_*, lParam client x, y")                     \
  X(WM_LBUTTONDOWN, 0x0201, "left button pressed")                                            \
  X(WM_LBUTTONUP, 0x0202, "left button released")                                             \
  X(WM_LBUTTONDBLCLK, 0x0203, "left double click (CS_DBLCLKS classes only)")                  \
  X(WM_RBUTTONDOWN, 0x0204, "right button pressed")                                           \
  X(WM_RBUTTONUP, 0x0205, "right button released")                                            \
  X(WM_RBUTTONDBLCLK, 0x0206, "right double click")                                           \
  X(WM_MBUTTONDOWN, 0x0207, "middle button pressed")                                          \
  X(WM_MBUTTONUP, 0x0208, "middle button released")                                           \
  X(WM_MBUTTONDBLCLK, 0x0209, "middle double click")                                          \
  X(WM_MOUSEWHEEL, 0x020A, "wheel; wParam delta << 16 | MK_*, lParam screen point")           \
  X(WM_MOUSEHWHEEL, 0x020E, "horizontal wheel")                                               \
  X(WM_PARENTNOTIFY, 0x0210, "child created, destroyed or clicked")                           \
  X(WM_ENTERMENULOOP, 0x0211, "menu loop entered")                                            \
  X(WM_EXITMENULOOP, 0x0212, "menu loop left")                                                \
  X(WM_SIZING, 0x0214, "being sized; wParam WMSZ_* edge, lParam RECT* to adjust")           \
  X(WM_CAPTURECHANGED, 0x0215, "capture lost; lParam the new capture window")                 \
  X(WM_MOVING, 0x0216, "being moved")                                                         \
  X(WM_ENTERSIZEMOVE, 0x0231, "move or size loop entered")                                    \
  X(WM_EXITSIZEMOVE, 0x0232, "move or size loop left")                                        \
  X(WM_MOUSEHOVER, 0x02A1, "mouse rested (TrackMouseEvent)")                                  \
  X(WM_MOUSELEAVE, 0x02A3, "mouse left the window (TrackMouseEvent)")                         \
  X(WM_CUT, 0x0300, "cut to the clipboard")                                                   \
  X(WM_COPY, 0x0301, "copy to the clipboard")                                                 \
  X(WM_PASTE, 0x0302, "paste from the clipboard")                                             \
  X(WM_CLEAR, 0x0303, "delete the selection")                                                 \
  X(WM_UNDO, 0x0304, "undo")                                                                  \
  X(WM_RENDERFORMAT, 0x0305, "clipboard: render the delayed format wParam now")              \
  X(WM_RENDERALLFORMATS, 0x0306, "clipboard: owner going, render every delayed format")       \
  X(WM_DESTROYCLIPBOARD, 0x0307, "clipboard emptied: the owner's data is gone")               \
  X(WM_THEMECHANGED, 0x031A, "theme changed")                                                 \
  X(WM_SIZEPARENT, 0x0361, "framework docking: lay out in the parent")                        \
  X(WM_HELPHITTEST, 0x0366, "framework context help: help id at a point")                     \
  X(WM_DDE_INITIATE, 0x03E0, "DDE: start a conversation")                                     \
  X(WM_DDE_TERMINATE, 0x03E1, "DDE: end a conversation")                                      \
  X(WM_DDE_ADVISE, 0x03E2, "DDE: start an advise loop")                                       \
  X(WM_DDE_UNADVISE, 0x03E3, "DDE: end an advise loop")                                       \
  X(WM_DDE_ACK, 0x03E4, "DDE: acknowledge")                                                   \
  X(WM_DDE_DATA, 0x03E5, "DDE: data")                                                         \
  X(WM_DDE_REQUEST, 0x03E6, "DDE: request data")                                              \
  X(WM_DDE_POKE, 0x03E7, "DDE: poke data")                                                    \
  X(WM_DDE_EXECUTE, 0x03E8, "DDE: execute a command")                                         \
  X(WM_USER, 0x0400, "first private number; the engine's notice (posted, wParam 1, lParam -1)") \
  X(DM_GETDEFID, 0x0400, "dialog: default button id")                                         \
  X(DM_SETDEFID, 0x0401, "dialog: set default button id")                                     \
  X(DM_REPOSITION, 0x0402, "dialog: move back onto the screen")                               \
  X(WM_ENGINE_PRESS, 0x0401, "engine window to its container: press that hit nothing")        \
  X(WM_ENGINE_RELEASE, 0x0402, "engine window to its container: release; request repost")     \
  X(WM_NETWORK_NOTICE, 0x0406, "network notice to a view")                                    \
  X(WM_CLOSE_SCREENS, 0x0414, "close the project's screens")                                  \
  X(WM_ENGINE_REGISTER, 0x0415, "engine registration of a view")                              \
  X(WM_CONTROL_PICKED, 0x0419, "control to parent; wParam control, lParam type << 16 | keys") \
  X(WM_HOST_SCREEN_LOADED, 0x041A, "to the host main window: a screen was loaded")            \
  X(WM_HOST_PROJECT_OPENED, 0x041B, "to the host main window: a project was opened")          \
  X(WM_HOST_REQUEST, 0x041C, "to the host main window: lParam GENERALCONTAINER*")             \
  X(WM_VIEW_REQUEST, 0x041D, "view request: wParam goes to the host as command data")                                                  \
  X(WM_VIEW_REQUEST2, 0x041E, "view request answered with 1")                                          \
  X(WM_TOOLTIP_QUERY, 0x0431, "tooltip query; lParam the reply record")                       \
  X(WM_PROPERTY_EXCHANGE, 0x0432, "property exchange; result an address; tabs: op | (index+1) << 16") \
  X(LLM_ADD, 0x0433, "long list: add a line")                                                 \
  X(LLM_DELETE, 0x0434, "long list: delete a line")                                           \
  X(LLM_FIND, 0x0435, "long list: find a line beginning with a text")                         \
  X(LLM_FIND2, 0x0436, "long list: find (second form)")                                       \
  X(LLM_COUNT, 0x0437, "long list: line count")                                               \
  X(LLM_GETCARET, 0x0438, "long list: caret line")                                            \
  X(LLM_GETTEXT, 0x0439, "long list: copy a line")                                            \
  X(LLM_GETTEXTLEN, 0x043A, "long list: a line's length")                                     \
  X(LLM_INSERT, 0x043B, "long list: insert a line")                                           \
  X(LLM_RESET, 0x043C, "long list: remove all lines")                                         \
  X(LLM_SELECT, 0x043D, "long list: select a line")                                           \
  X(LLM_SETITEMS, 0x0443, "long list: set all lines")                                         \
  X(LLM_GETORDER, 0x0444, "long list: line order")                                            \
  X(LLM_ROWOFFSET, 0x0445, "long list: pixel offset of a line's row")                         \
  X(TBM_GETPOS, 0x0400, "trackbar: position")                                \
  X(TBM_GETRANGEMIN, 0x0401, "trackbar: range minimum")                      \
  X(TBM_GETRANGEMAX, 0x0402, "trackbar: range maximum")                      \
  X(TBM_GETTIC, 0x0403, "trackbar: wParam index; that manual tick's position") \
  X(TBM_SETTIC, 0x0404, "trackbar: lParam position of a manual tick")        \
  X(TBM_SETPOS, 0x0405, "trackbar: wParam redraw, lParam position (no notification)") \
  X(TBM_SETRANGE, 0x0406, "trackbar: wParam redraw, lParam min | max << 16 (16-bit halves)") \
  X(TBM_SETRANGEMIN, 0x0407, "trackbar: wParam redraw, lParam 32-bit minimum") \
  X(TBM_SETRANGEMAX, 0x0408, "trackbar: wParam redraw, lParam 32-bit maximum") \
  X(TBM_CLEARTICS, 0x0409, "trackbar: remove the manual ticks; wParam redraw") \
  X(TBM_SETSEL, 0x040A, "trackbar: wParam redraw, lParam start | end << 16") \
  X(TBM_SETSELSTART, 0x040B, "trackbar: wParam redraw, lParam selection start") \
  X(TBM_SETSELEND, 0x040C, "trackbar: wParam redraw, lParam selection end")  \
  X(TBM_GETNUMTICS, 0x0410, "trackbar: number of ticks, both ends included") \
  X(TBM_GETSELSTART, 0x0411, "trackbar: selection start")                    \
  X(TBM_GETSELEND, 0x0412, "trackbar: selection end")                        \
  X(TBM_CLEARSEL, 0x0413, "trackbar: clear the selection; wParam redraw")    \
  X(TBM_SETTICFREQ, 0x0414, "trackbar: wParam tick frequency (TBS_AUTOTICKS)") \
  X(TBM_SETPAGESIZE, 0x0415, "trackbar: lParam page size; the old one")      \
  X(TBM_GETPAGESIZE, 0x0416, "trackbar: page size")                          \
  X(TBM_SETLINESIZE, 0x0417, "trackbar: lParam line size; the old one")      \
  X(TBM_GETLINESIZE, 0x0418, "trackbar: line size")                          \
  X(TBM_GETTHUMBRECT, 0x0419, "trackbar: lParam RECT* of the thumb")         \
  X(TBM_GETCHANNELRECT, 0x041A, "trackbar: lParam RECT* of the channel")     \
  X(TBM_SETTHUMBLENGTH, 0x041B, "trackbar: wParam thumb length (TBS_FIXEDLENGTH)") \
  X(TBM_GETTHUMBLENGTH, 0x041C, "trackbar: thumb length")                    \
  X(TTM_ACTIVATE, 0x0401, "tooltip: wParam TRUE shows tips, FALSE hides and stops them")      \
  X(TTM_SETDELAYTIME, 0x0403, "tooltip: wParam TTDT_*, lParam milliseconds (-1 default)")    \
  X(TTM_RELAYEVENT, 0x0407, "tooltip: lParam a mouse MSG* of a tool's window")               \
  X(TTM_GETTOOLCOUNT, 0x040D, "tooltip: number of tools")                                    \
  X(TTM_GETDELAYTIME, 0x0415, "tooltip: wParam TTDT_*; the milliseconds")                    \
  X(TTM_SETMAXTIPWIDTH, 0x0418, "tooltip: lParam width for wrapping (-1 none); the old one") \
  X(TTM_GETMAXTIPWIDTH, 0x0419, "tooltip: width for wrapping")                               \
  X(TTM_POP, 0x041C, "tooltip: hide the tip")                                                \
  X(TTM_POPUP, 0x0422, "tooltip: show the current tool's tip now")                           \
  X(TTM_ADDTOOLW, 0x0432, "tooltip: lParam TTTOOLINFOW*; TRUE when added")                   \
  X(TTM_DELTOOLW, 0x0433, "tooltip: lParam TTTOOLINFOW* (hwnd, uId)")                        \
  X(TTM_NEWTOOLRECTW, 0x0434, "tooltip: lParam TTTOOLINFOW* with the tool's new rect")       \
  X(TTM_GETTEXTW, 0x0438, "tooltip: wParam buffer units, lParam TTTOOLINFOW* (lpszText the buffer)") \
  X(TTM_UPDATETIPTEXTW, 0x0439, "tooltip: lParam TTTOOLINFOW* with the new text")            \
  X(PBM_SETRANGE, 0x0401, "progress: lParam min | max << 16 (16-bit halves); the old range") \
  X(PBM_SETPOS, 0x0402, "progress: wParam position; the old one")            \
  X(PBM_DELTAPOS, 0x0403, "progress: wParam added to the position; the old one") \
  X(PBM_SETSTEP, 0x0404, "progress: wParam step; the old one")               \
  X(PBM_STEPIT, 0x0405, "progress: advance by the step (wrapping to the start); the old position") \
  X(PBM_SETRANGE32, 0x0406, "progress: wParam 32-bit min, lParam max")       \
  X(PBM_GETRANGE, 0x0407, "progress: wParam TRUE min else max, lParam PBRANGE* or null") \
  X(PBM_GETPOS, 0x0408, "progress: position")                                \
  X(PBM_SETBARCOLOR, 0x0409, "progress: lParam bar colour (CLR_DEFAULT); the old one") \
  X(UDM_SETRANGE, 0x0465, "up-down: lParam max | min << 16 (16-bit halves)") \
  X(UDM_GETRANGE, 0x0466, "up-down: max | min << 16")                        \
  X(UDM_SETPOS, 0x0467, "up-down: lParam 16-bit position; the old one")      \
  X(UDM_GETPOS, 0x0468, "up-down: position, HIWORD non-zero on an error")    \
  X(UDM_SETBUDDY, 0x0469, "up-down: wParam buddy window; the old one")       \
  X(UDM_GETBUDDY, 0x046A, "up-down: buddy window")                           \
  X(UDM_SETACCEL, 0x046B, "up-down: wParam count, lParam UDACCEL*")          \
  X(UDM_GETACCEL, 0x046C, "up-down: wParam count, lParam UDACCEL*; the count") \
  X(UDM_SETBASE, 0x046D, "up-down: wParam 10 or 16; the old one")            \
  X(UDM_GETBASE, 0x046E, "up-down: base")                                    \
  X(UDM_SETRANGE32, 0x046F, "up-down: wParam min, lParam max")               \
  X(UDM_GETRANGE32, 0x0470, "up-down: wParam INT* min, lParam INT* max")     \
  X(UDM_SETPOS32, 0x0471, "up-down: lParam position; the old one")           \
  X(UDM_GETPOS32, 0x0472, "up-down: lParam BOOL* error or null; position")   \
  X(ACM_PLAY, 0x0465, "animation: wParam repeat, lParam from | to << 16")    \
  X(ACM_STOP, 0x0466, "animation: stop")                                     \
  X(ACM_OPENW, 0x0467, "animation: wParam module, lParam clip name or resource id") \
  X(ACM_ISPLAYING, 0x0468, "animation: playing")                             \
  X(PSM_SETCURSEL, 0x0465, "property sheet: wParam index, lParam page handle") \
  X(PSM_REMOVEPAGE, 0x0466, "property sheet: wParam index, lParam page handle") \
  X(PSM_ADDPAGE, 0x0467, "property sheet: lParam page handle")               \
  X(PSM_CHANGED, 0x0468, "property sheet: wParam the page that changed (Apply enabled)") \
  X(PSM_CANCELTOCLOSE, 0x046B, "property sheet: Cancel becomes Close")       \
  X(PSM_UNCHANGED, 0x046D, "property sheet: wParam the page that is unchanged again") \
  X(PSM_APPLY, 0x046E, "property sheet: apply as the Apply button does")     \
  X(PSM_PRESSBUTTON, 0x0471, "property sheet: wParam PSBTN_*")               \
  X(PSM_GETTABCONTROL, 0x0474, "property sheet: the tab control")            \
  X(PSM_GETCURRENTPAGEHWND, 0x0476, "property sheet: the active page's window") \
  X(PSM_SETTITLEW, 0x0478, "property sheet: lParam the caption")             \
  X(TB_ENABLEBUTTON, 0x0401, "toolbar: wParam command, lParam TRUE enables") \
  X(TB_CHECKBUTTON, 0x0402, "toolbar: wParam command, lParam TRUE checks")   \
  X(TB_PRESSBUTTON, 0x0403, "toolbar: wParam command, lParam TRUE presses")  \
  X(TB_HIDEBUTTON, 0x0404, "toolbar: wParam command, lParam TRUE hides")     \
  X(TB_ISBUTTONENABLED, 0x0409, "toolbar: wParam command")                   \
  X(TB_ISBUTTONCHECKED, 0x040A, "toolbar: wParam command")                   \
  X(TB_ISBUTTONPRESSED, 0x040B, "toolbar: wParam command")                   \
  X(TB_SETSTATE, 0x0411, "toolbar: wParam command, lParam TBSTATE_*")        \
  X(TB_GETSTATE, 0x0412, "toolbar: wParam command; TBSTATE_* or -1")         \
  X(TB_DELETEBUTTON, 0x0416, "toolbar: wParam index")                        \
  X(TB_GETBUTTON, 0x0417, "toolbar: wParam index, lParam TBBUTTON*")         \
  X(TB_BUTTONCOUNT, 0x0418, "toolbar: number of buttons")                    \
  X(TB_COMMANDTOINDEX, 0x0419, "toolbar: wParam command; its index")         \
  X(TB_GETITEMRECT, 0x041D, "toolbar: wParam index, lParam RECT*")           \
  X(TB_BUTTONSTRUCTSIZE, 0x041E, "toolbar: wParam sizeof(TBBUTTON)")         \
  X(TB_SETBUTTONSIZE, 0x041F, "toolbar: lParam width | height << 16")        \
  X(TB_SETBITMAPSIZE, 0x0420, "toolbar: lParam width | height << 16")        \
  X(TB_AUTOSIZE, 0x0421, "toolbar: fit the parent's width")                  \
  X(TB_SETIMAGELIST, 0x0430, "toolbar: lParam image list; the old one")      \
  X(TB_GETIMAGELIST, 0x0431, "toolbar: image list")                          \
  X(TB_INSERTBUTTONW, 0x0443, "toolbar: wParam index, lParam TBBUTTON*")     \
  X(TB_ADDBUTTONSW, 0x0444, "toolbar: wParam count, lParam TBBUTTON[]")      \
  X(TVM_DELETEITEM, 0x1101, "tree: lParam item (TVI_ROOT: all)")             \
  X(TVM_EXPAND, 0x1102, "tree: wParam TVE_*, lParam item")                   \
  X(TVM_GETITEMRECT, 0x1104, "tree: wParam text only, lParam in: HTREEITEM*, out: RECT") \
  X(TVM_GETCOUNT, 0x1105, "tree: number of items")                           \
  X(TVM_GETINDENT, 0x1106, "tree: indent per level")                         \
  X(TVM_SETINDENT, 0x1107, "tree: wParam indent")                            \
  X(TVM_GETIMAGELIST, 0x1108, "tree: wParam TVSIL_*")                        \
  X(TVM_SETIMAGELIST, 0x1109, "tree: wParam TVSIL_*, lParam image list; the old one") \
  X(TVM_GETNEXTITEM, 0x110A, "tree: wParam TVGN_*, lParam item")             \
  X(TVM_SELECTITEM, 0x110B, "tree: wParam TVGN_CARET / DROPHILITE / FIRSTVISIBLE, lParam item") \
  X(TVM_GETVISIBLECOUNT, 0x1110, "tree: rows that fit")                      \
  X(TVM_HITTEST, 0x1111, "tree: lParam TVHITTESTINFO*; the item")            \
  X(TVM_CREATEDRAGIMAGE, 0x1112, "tree: lParam item; an image list")         \
  X(TVM_SORTCHILDREN, 0x1113, "tree: wParam recurse, lParam parent")         \
  X(TVM_ENSUREVISIBLE, 0x1114, "tree: lParam item")                          \
  X(TVM_SORTCHILDRENCB, 0x1115, "tree: lParam TVSORTCB*")                    \
  X(TVM_SETITEMHEIGHT, 0x111B, "tree: wParam row height; the old one")       \
  X(TVM_GETITEMHEIGHT, 0x111C, "tree: row height")                           \
  X(TVM_SETBKCOLOR, 0x111D, "tree: lParam colour; the old one")              \
  X(TVM_SETTEXTCOLOR, 0x111E, "tree: lParam colour; the old one")            \
  X(TVM_GETITEMSTATE, 0x1127, "tree: wParam item, lParam mask")              \
  X(TVM_INSERTITEMW, 0x1132, "tree: lParam TVINSERTSTRUCTW*; the new item")  \
  X(TVM_GETITEMW, 0x113E, "tree: lParam TVITEMW*")                           \
  X(TVM_SETITEMW, 0x113F, "tree: lParam TVITEMW*")                           \
  X(TCM_GETIMAGELIST, 0x1302, "tab control: image list")                     \
  X(TCM_SETIMAGELIST, 0x1303, "tab control: lParam image list; the old one") \
  X(TCM_GETITEMCOUNT, 0x1304, "tab control: number of tabs")                 \
  X(TCM_DELETEITEM, 0x1308, "tab control: wParam index")                     \
  X(TCM_DELETEALLITEMS, 0x1309, "tab control: remove every tab")             \
  X(TCM_GETITEMRECT, 0x130A, "tab control: wParam index, lParam RECT*")      \
  X(TCM_GETCURSEL, 0x130B, "tab control: selected tab")                      \
  X(TCM_SETCURSEL, 0x130C, "tab control: wParam index (no notification); the old one") \
  X(TCM_HITTEST, 0x130D, "tab control: lParam TCHITTESTINFO*; the tab")      \
  X(TCM_SETITEMEXTRA, 0x130E, "tab control: wParam bytes of application data") \
  X(TCM_ADJUSTRECT, 0x1328, "tab control: wParam larger, lParam RECT*")      \
  X(TCM_SETITEMSIZE, 0x1329, "tab control: lParam width | height << 16")     \
  X(TCM_GETROWCOUNT, 0x132C, "tab control: number of rows")                  \
  X(TCM_GETCURFOCUS, 0x132F, "tab control: focused tab")                     \
  X(TCM_SETCURFOCUS, 0x1330, "tab control: wParam index")                    \
  X(TCM_SETMINTABWIDTH, 0x1331, "tab control: lParam width; the old one")    \
  X(TCM_GETITEMW, 0x133C, "tab control: wParam index, lParam TCITEMW*")      \
  X(TCM_SETITEMW, 0x133D, "tab control: wParam index, lParam TCITEMW*")      \
  X(TCM_INSERTITEMW, 0x133E, "tab control: wParam index, lParam TCITEMW*; the new index") \
  X(TCM_SETSCROLLSTART, 0x1340, "tab control (this layer's own): lParam x of the first tab in sight while scrolled past tab 0; the old one") \
  X(CCM_SETBKCOLOR, 0x2001, "common control: lParam background colour; the old one") \
  X(WM_COLORBUTTON_SET, 0x0500, "engine colour button: colour in lParam, flags in wParam when not 0")                                  \
  X(WM_COLORBUTTON_GET, 0x0501, "engine colour button: returns the colour")                                  \
  X(WM_PICKER_DROPDOWN, 0x07EA, "colour picker: drop-down opens")                             \
  X(WM_PICKER_CLOSEUP, 0x07EB, "colour picker: drop-down closed")                             \
  X(WM_PICKER_CHOSEN, 0x07EC, "colour picker: colour chosen")                                 \
  X(WM_IDENTIFY_PROC, 0x07E7, "window procedure answers with its own address")                \
  X(WM_REFILL_CONSTANTS, 0x07E8, "refill the constant dialog")                                \
  X(WM_APP, 0x8000, "first application number")                                              \
  X(WM_DOWNLOAD_DONE, 0x8001, "download finished")

// Makes one row into one definition: the WM_PAINT row becomes constexpr UINT WM_PAINT = 0x000F;
// with the semicolon coming from here. The third parameter is not used but must stay, since the
// table passes three arguments per row. Commas inside the meaning texts do no harm, because a
// quoted string is a single macro argument. Two names may carry the same number, as DM_SETDEFID
// and PBM_SETRANGE do with 0x0401, but a name used in two rows is a redefinition and stops the
// build. Being constexpr, the constants can serve as case labels and can be defined in a header
// that many sources include.
#define DELVO_MESSAGE_CONSTANT(name, number, meaning) constexpr UINT name = number;
// Defines all the constants at this point, so anything that uses a message name must come below
// it. No semicolon follows, as each row has brought its own. The names must not already be macros
// here: if another header had defined WM_PAINT as a number, the row would expand to a definition
// with a number where its name belongs. Two constants with equal values cannot both be case labels
// in one switch. A window procedure that handles both TB_ENABLEBUTTON and TTM_ACTIVATE (0x0401
// each) has to tell them apart by the window, not by the message.
DELVO_MESSAGE_TABLE(DELVO_MESSAGE_CONSTANT)
#undef DELVO_MESSAGE_CONSTANT

// Ranges used by message filters.
constexpr UINT WM_KEYFIRST = WM_KEYDOWN;
// Both ends belong to the range, 0x0100 to 0x0109, so a test needs >= WM_KEYFIRST and <=
// WM_KEYLAST. It takes in key presses and releases, their Alt forms and the character messages.
// The end is WM_UNICHAR, not WM_SYSCHAR (0x0106); with the lower end point, code-point characters
// would fall outside a keyboard filter. 0x0107 and 0x0108 are inside the range but have no row, so
// code that switches on a message accepted by this range still needs a default. WM_INITDIALOG
// (0x0110) and WM_COMMAND (0x0111) come after the end and are not matched.
constexpr UINT WM_KEYLAST = WM_UNICHAR;
// The range starts at plain movement, so a filter meant for buttons alone must begin at
// WM_LBUTTONDOWN (0x0201) instead. It covers the client-area messages only. Those for the frame,
// WM_NCMOUSEMOVE to WM_NCRBUTTONUP (0x00A0 to 0x00A5), lie far below it and need a range of their
// own; a loop that filters on this one leaves presses on a caption or border unmatched.
// WM_MOUSEACTIVATE (0x0021) and WM_SETCURSOR (0x0020) are outside as well, although the mouse
// causes them.
constexpr UINT WM_MOUSEFIRST = WM_MOUSEMOVE;
// Ends at 0x020E so that both wheels are included: WM_MOUSEWHEEL is 0x020A, and stopping there
// would lose the horizontal one. 0x020B to 0x020D have no row but do pass the range test. Messages
// in the range do not all read alike: lParam holds client coordinates for WM_MOUSEMOVE but a
// screen point for WM_MOUSEWHEEL, so shared code must convert one of them before comparing
// positions. WM_CAPTURECHANGED (0x0215), WM_MOUSEHOVER (0x02A1) and WM_MOUSELEAVE (0x02A3) are
// past the end; code that tracks a drag or hover has to accept them separately.
constexpr UINT WM_MOUSELAST = WM_MOUSEHWHEEL;
// Start of the DDE conversation messages, which is also the message that opens a conversation. The
// block lies just under WM_USER (0x0400), so its numbers are not reused by the control messages
// above that value, and a range test is enough to recognise DDE traffic whatever the window is. A
// filter for a conversation already under way can start at WM_DDE_TERMINATE (0x03E1) to leave new
// requests to connect in the queue.
constexpr UINT WM_DDE_FIRST = WM_DDE_INITIATE;
// The nine DDE numbers from 0x03E0 to 0x03E8 have no gaps, so each value that passes the range
// test has a row. Subtracting WM_DDE_FIRST therefore gives a dense index from 0 to 8: WM_DDE_ACK,
// 0x03E4, becomes 4. The end must stay the highest DDE number; WM_DDE_EXECUTE holds that place,
// and a comparison with < instead of <= would miss it.
constexpr UINT WM_DDE_LAST = WM_DDE_EXECUTE;
// Start of the long list's own messages. They are above WM_USER and share values with other
// controls: 0x0433 is LLM_ADD here and TTM_DELTOOLW for a tooltip, and 0x0443 is LLM_SETITEMS here
// and TB_INSERTBUTTONW for a toolbar. The range therefore means something only once the window is
// known to be a long list. Used as a filter over all the windows of a thread, it would also match
// tooltip and toolbar messages, whose lParam points to quite different records.
constexpr UINT LLM_FIRST = LLM_ADD;
// The range spans 19 values, 0x0433 to 0x0445, but the table names 14 of them: nothing is listed
// for 0x043E to 0x0442, between LLM_SELECT and LLM_SETITEMS. A handler that accepts the range must
// still deal with those five. This constant has to name the highest LLM_ number. A new message at
// 0x0446 would need it moved, whereas one placed in the gap would be covered as it stands. Where
// its row goes in the table does not affect the range, since only the values count.
constexpr UINT LLM_LAST = LLM_ROWOFFSET;

// The row's name ("WM_PAINT") and meaning, or nullptr for a number not in the
// table. Where rows share a number (WM_USER and DM_GETDEFID) the first wins.
const char* plat_message_name(UINT message);
// Null is an ordinary result, so test it before printing: 0x0017, for example, has no row. The
// lookup gets a number and no window, which makes its answer for shared values a guess by table
// order. 0x0402 sent to a progress bar is PBM_SETPOS, yet the first row with that number is
// DM_REPOSITION, so the text returned is the one about moving a dialog back onto the screen. Use
// the result for display, not to decide how to handle a message. Name and meaning follow the same
// rule, so for one number both describe the same row.
const char* plat_message_meaning(UINT message);
