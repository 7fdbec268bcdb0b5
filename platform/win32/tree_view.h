/*
 * Defines the data that passes between a program and a tree view. Items are named by opaque
 * HTREEITEM handles; a TVINSERTSTRUCTW places a new item by parent and sibling, and the TVITEMW
 * inside it describes the item, with mask choosing the fields that count. The control answers
 * through records that begin with an NMHDR, whose code tells the receiver which larger record to
 * cast to.
 */
#pragma once
// The tree view ("SysTreeView32", a built-in class registered with the
// standard controls): items, styles, notifications and records. The TVM_*
// messages are rows of the message table (win32/messages.h).
#include "platform/win32/custom_draw.h"
#include "platform/win32/image_list.h"

inline constexpr const char16_t* WC_TREEVIEWW = u"SysTreeView32";

struct plat_tree_item;
using HTREEITEM = plat_tree_item*;

// The four TVI_ values are markers, not items: small negative numbers sign-extended to pointer
// width. Compare them by value and never dereference them.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(intptr_t(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFD)))

// Styles (all read at every use, so they may be added after creation).
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_TRACKSELECT = 0x0200;
constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;
constexpr DWORD TVS_NOSCROLL = 0x2000;

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
// The state image index sits in bits 12 to 15 of the state, so it ranges from 0 to 15, and 0 means
// no state image.
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
// Index 2 gives 0x2000. An index of 16 gives 0x10000, which lies outside TVIS_STATEIMAGEMASK.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

// As TVITEMW::cChildren, leaves the parent to say through TVN_GETDISPINFOW whether the item has
// children.
constexpr int I_CHILDRENCALLBACK = -1;

struct TVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  // Selects which bits of state are meant, so one flag can change without disturbing the others.
  UINT stateMask;
  LPWSTR pszText;  // or LPSTR_TEXTCALLBACKW: asked with TVN_GETDISPINFOW
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;  // 1 shows a button before any child exists
  LPARAM lParam;
};
using LPTVITEMW = TVITEMW*;

struct TVINSERTSTRUCTW {
  HTREEITEM hParent;       // TVI_ROOT or null for a top-level item
  HTREEITEM hInsertAfter;  // an item, TVI_FIRST, TVI_LAST or TVI_SORT
  TVITEMW item;
};

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
// Equals TVE_COLLAPSE | TVE_EXPAND, so compare the whole action value; a test of the TVE_EXPAND
// bit alone also accepts a toggle.
constexpr UINT TVE_TOGGLE = 0x0003;

constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;

constexpr WPARAM TVSIL_NORMAL = 0;
constexpr WPARAM TVSIL_STATE = 2;

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
// A union of three hit codes: test it with & rather than ==. The indent, the button and the space
// right of the label do not count as on the item.
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;

struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};

using PFNTVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);
struct TVSORTCB {
  HTREEITEM hParent;
  // Receives the lParam of two items, then the lParam below; a negative result puts the first item
  // before the second.
  PFNTVCOMPARE lpfnCompare;
  LPARAM lParam;
};

// Notifications (WM_NOTIFY to the parent).
constexpr UINT TVN_FIRST = UINT(-400);
constexpr UINT TVN_KEYDOWN = TVN_FIRST - 12;
// UINT(-450): the codes count down from TVN_FIRST in unsigned arithmetic.
constexpr UINT TVN_SELCHANGINGW = TVN_FIRST - 50;  // non-zero refuses
constexpr UINT TVN_SELCHANGEDW = TVN_FIRST - 51;
constexpr UINT TVN_GETDISPINFOW = TVN_FIRST - 52;
constexpr UINT TVN_ITEMEXPANDINGW = TVN_FIRST - 54;  // non-zero refuses
constexpr UINT TVN_ITEMEXPANDEDW = TVN_FIRST - 55;
constexpr UINT TVN_BEGINDRAGW = TVN_FIRST - 56;
constexpr UINT TVN_BEGINRDRAGW = TVN_FIRST - 57;
constexpr UINT TVN_DELETEITEMW = TVN_FIRST - 58;
constexpr UINT TVN_SELCHANGING = TVN_SELCHANGINGW;
constexpr UINT TVN_SELCHANGED = TVN_SELCHANGEDW;
constexpr UINT TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGW;
constexpr UINT TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDW;
constexpr UINT TVN_BEGINDRAG = TVN_BEGINDRAGW;
constexpr UINT TVN_DELETEITEM = TVN_DELETEITEMW;

constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

struct NMTREEVIEWW {
  NMHDR hdr;
  UINT action;  // TVC_* for selections, TVE_* for expansions
  // A selection change fills both items, the one losing and the one gaining the selection; a
  // deletion describes its item here.
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
};
using LPNMTREEVIEWW = NMTREEVIEWW*;

struct NMTVDISPINFOW {
  NMHDR hdr;
  // item.mask names the fields the control wants, and the handler writes its answers into those
  // same fields.
  TVITEMW item;
};

struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
