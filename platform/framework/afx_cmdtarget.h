#pragma once
// Command targets and message maps. A class's message map is a static
// table of entries (message, notification code, id range, handler and its
// signature) chained to its base class's table; the entries are written
// with the ON_* macros between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP, whose
// handlers are named as `&Class::Member` (ON_WM_* name their own member).
#include <bit>

#include "platform/framework/afx_geometry.h"
#include "platform/framework/afx_object.h"
#include "platform/win32/controls.h"
#include "platform/win32/menus.h"
#include "platform/win32/window.h"

class CCmdTarget;
class CCmdUI;
class CDC;
class CMenu;
class CWnd;

using AFX_PMSG = void (CCmdTarget::*)();

// Handler signatures.
enum AfxSig : int {
  AfxSig_end = 0,
  AfxSig_cmd_v,         // void ()                         ON_COMMAND, ON_CONTROL, ON_BN_CLICKED, ...
  AfxSig_cmd_range,     // void (UINT id)                  ON_COMMAND_RANGE
  AfxSig_cmd_ui,        // void (CCmdUI*)                  ON_UPDATE_COMMAND_UI
  AfxSig_cmd_ui_range,  // void (CCmdUI*)                  ON_UPDATE_COMMAND_UI_RANGE
  AfxSig_notify,        // void (NMHDR*, LRESULT*)         ON_NOTIFY, ON_NOTIFY_REFLECT
  AfxSig_lwl,           // LRESULT (WPARAM, LPARAM)        ON_MESSAGE
  AfxSig_v_v,           // void ()                         OnPaint, OnClose, OnDestroy, ...
  AfxSig_i_create,      // int (LPCREATESTRUCT)            OnCreate
  AfxSig_v_size,        // void (UINT, int, int)           OnSize
  AfxSig_v_syscommand,  // void (UINT, LPARAM)             OnSysCommand
  AfxSig_h_v,           // HCURSOR ()                      OnQueryDragIcon
  AfxSig_v_timer,       // void (UINT_PTR)                 OnTimer
  AfxSig_b_initdialog,  // BOOL ()                         OnInitDialog
  AfxSig_hbr_ctlcolor,  // HBRUSH (CDC*, CWnd*, UINT)      OnCtlColor
  AfxSig_hbr_reflect,   // HBRUSH (CDC*, UINT)             ON_WM_CTLCOLOR_REFLECT
  AfxSig_v_drawitem,    // void (int, LPDRAWITEMSTRUCT)    OnDrawItem
  AfxSig_v_reflect_drawitem,  // void (LPDRAWITEMSTRUCT)   DrawItem reflected (ON_WM_DRAWITEM_REFLECT)
  AfxSig_v_initmenupopup,     // void (CMenu*, UINT, BOOL) OnInitMenuPopup
  AfxSig_v_mouse,       // void (UINT, CPoint)             OnLButtonDown, ...
  AfxSig_b_erase,       // BOOL (CDC*)                     OnEraseBkgnd
  AfxSig_v_bool,        // void (BOOL)                     OnShowWindow (first arg)
  AfxSig_notify_ex,     // BOOL (UINT, NMHDR*, LRESULT*)   ON_NOTIFY_EX, ON_NOTIFY_EX_RANGE; FALSE: not handled
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_COMMAND, WM_NOTIFY, or the window message
  UINT nCode;     // notification code (CN_COMMAND 0, CN_UPDATE_COMMAND_UI)
  UINT nID;       // control or command id (first of a range)
  UINT nLastID;   // last of the range
  int nSig;
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Where OnCmdMsg puts the handler it found instead of calling it.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};

// The extra data of a WM_NOTIFY command.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// The kinds of OnCtlColor and CtlColor (the WM_CTLCOLOR* messages in order).
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// Codes of OnCmdMsg.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
// A WM_NOTIFY code is passed as MAKELONG(code, WM_NOTIFY); a reflected one
// as WM_REFLECT_BASE + the message (see CWnd).
constexpr UINT WM_REFLECT_BASE = 0xBC00;

class CCmdTarget : public CObject {
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;
  // Finds the handler of command `nID` with code `nCode` in the message maps;
  // with `pHandlerInfo` it only reports it, else it calls it (`pExtra`: the
  // CCmdUI of an update, the AFX_NOTIFY of a notification). TRUE when found.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // The entry of `nMessage` (with `nCode`, `nID` in its range) in the maps.
  static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT nMessage, UINT nCode, UINT nID);
  friend class CWnd;
};

// The state of one command's user interface (a menu item, a control) that
// update handlers set; DoUpdate asks the target's ON_UPDATE_COMMAND_UI.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;            // menu item position
  CMenu* m_pMenu = nullptr;     // the menu, when the command is a menu item
  HMENU m_hMenu = nullptr;
  CWnd* m_pOther = nullptr;     // the control, when it is one
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
  UINT m_nIndexMax = 0;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(const char16_t* text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Asks `target` for the command's state; TRUE when a handler answered.
  // Without one the command is disabled when `disable_if_no_handler`.
  BOOL DoUpdate(CCmdTarget* target, BOOL disable_if_no_handler);
};

#define DECLARE_MESSAGE_MAP()                     \
 protected:                                       \
  static const AFX_MSGMAP* GetThisMessageMap();   \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                   \
    using ThisClass [[maybe_unused]] = theClass;                                      \
    using TheBaseClass = baseClass;                                                   \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                    \
  {0, 0, 0, 0, AfxSig_end, nullptr}                                          \
  }                                                                          \
  ;                                                                          \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                        \
  }

// A handler as the map keeps it: first as a member of CCmdTarget with its
// own signature (so a base-class adjustment, if any, is applied), then as
// the map's generic type; afx_handler turns it back by its signature.
template <class R, class C, class... A>
inline AFX_PMSG afx_pmsg(R (C::*f)(A...)) {
  return std::bit_cast<AFX_PMSG>(static_cast<R (CCmdTarget::*)(A...)>(f));
}
template <class F>
inline F afx_handler(AFX_PMSG pfn) {
  static_assert(sizeof(F) == sizeof(AFX_PMSG));
  return std::bit_cast<F>(pfn);
}

#define ON_COMMAND(id, fn) \
  {WM_COMMAND, UINT(CN_COMMAND), UINT(id), UINT(id), AfxSig_cmd_v, afx_pmsg(static_cast<void (ThisClass::*)()>(fn))},
#define ON_COMMAND_RANGE(first, last, fn)                \
  {WM_COMMAND, UINT(CN_COMMAND), UINT(first), UINT(last), AfxSig_cmd_range, \
   afx_pmsg(static_cast<void (ThisClass::*)(UINT)>(fn))},
#define ON_UPDATE_COMMAND_UI(id, fn)                           \
  {WM_COMMAND, UINT(CN_UPDATE_COMMAND_UI), UINT(id), UINT(id), AfxSig_cmd_ui, \
   afx_pmsg(static_cast<void (ThisClass::*)(CCmdUI*)>(fn))},
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                  \
  {WM_COMMAND, UINT(CN_UPDATE_COMMAND_UI), UINT(first), UINT(last), AfxSig_cmd_ui_range, \
   afx_pmsg(static_cast<void (ThisClass::*)(CCmdUI*)>(fn))},
#define ON_CONTROL(code, id, fn) \
  {WM_COMMAND, UINT(code), UINT(id), UINT(id), AfxSig_cmd_v, afx_pmsg(static_cast<void (ThisClass::*)()>(fn))},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(0 /*BN_CLICKED*/, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(0x0300 /*EN_CHANGE*/, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(1 /*CBN_SELCHANGE*/, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(1 /*LBN_SELCHANGE*/, id, fn)
#define ON_NOTIFY(code, id, fn)                                         \
  {WM_NOTIFY, UINT(code), UINT(id), UINT(id), AfxSig_notify, \
   afx_pmsg(static_cast<void (ThisClass::*)(NMHDR*, LRESULT*)>(fn))},
#define ON_NOTIFY_EX(code, id, fn)                                         \
  {WM_NOTIFY, UINT(code), UINT(id), UINT(id), AfxSig_notify_ex, \
   afx_pmsg(static_cast<BOOL (ThisClass::*)(UINT, NMHDR*, LRESULT*)>(fn))},
#define ON_NOTIFY_EX_RANGE(code, first, last, fn)                          \
  {WM_NOTIFY, UINT(code), UINT(first), UINT(last), AfxSig_notify_ex, \
   afx_pmsg(static_cast<BOOL (ThisClass::*)(UINT, NMHDR*, LRESULT*)>(fn))},
#define ON_MESSAGE(message, fn) \
  {UINT(message), 0, 0, 0, AfxSig_lwl, afx_pmsg(static_cast<LRESULT (ThisClass::*)(WPARAM, LPARAM)>(fn))},
// Reflected messages, handled by the control that sent them.
#define ON_CONTROL_REFLECT(code, fn)                                                   \
  {WM_REFLECT_BASE + WM_COMMAND, UINT(code), 0, 0, AfxSig_cmd_v, \
   afx_pmsg(static_cast<void (ThisClass::*)()>(fn))},
#define ON_NOTIFY_REFLECT(code, fn)                                                     \
  {WM_REFLECT_BASE + WM_NOTIFY, UINT(code), 0, 0, AfxSig_notify, \
   afx_pmsg(static_cast<void (ThisClass::*)(NMHDR*, LRESULT*)>(fn))},
#define ON_WM_CTLCOLOR_REFLECT()                                                     \
  {WM_REFLECT_BASE + WM_CTLCOLORSTATIC, 0, 0, 0, AfxSig_hbr_reflect, \
   afx_pmsg(static_cast<HBRUSH (ThisClass::*)(CDC*, UINT)>(&ThisClass::CtlColor))},
#define ON_WM_DRAWITEM_REFLECT()                                                        \
  {WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, AfxSig_v_reflect_drawitem, \
   afx_pmsg(static_cast<void (ThisClass::*)(LPDRAWITEMSTRUCT)>(&ThisClass::DrawItem))},

#define AFX_ON_WM(message, sig, type, member) {UINT(message), 0, 0, 0, sig, afx_pmsg(static_cast<type>(&ThisClass::member))},
#define ON_WM_PAINT() AFX_ON_WM(WM_PAINT, AfxSig_v_v, void (ThisClass::*)(), OnPaint)
#define ON_WM_CLOSE() AFX_ON_WM(WM_CLOSE, AfxSig_v_v, void (ThisClass::*)(), OnClose)
#define ON_WM_DESTROY() AFX_ON_WM(WM_DESTROY, AfxSig_v_v, void (ThisClass::*)(), OnDestroy)
#define ON_WM_CREATE() AFX_ON_WM(WM_CREATE, AfxSig_i_create, int (ThisClass::*)(LPCREATESTRUCTW), OnCreate)
#define ON_WM_SIZE() AFX_ON_WM(WM_SIZE, AfxSig_v_size, void (ThisClass::*)(UINT, int, int), OnSize)
#define ON_WM_SYSCOMMAND() AFX_ON_WM(WM_SYSCOMMAND, AfxSig_v_syscommand, void (ThisClass::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_QUERYDRAGICON() AFX_ON_WM(WM_QUERYDRAGICON, AfxSig_h_v, HCURSOR (ThisClass::*)(), OnQueryDragIcon)
#define ON_WM_TIMER() AFX_ON_WM(WM_TIMER, AfxSig_v_timer, void (ThisClass::*)(UINT_PTR), OnTimer)
#define ON_WM_CTLCOLOR() AFX_ON_WM(WM_CTLCOLORSTATIC, AfxSig_hbr_ctlcolor, HBRUSH (ThisClass::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_DRAWITEM() AFX_ON_WM(WM_DRAWITEM, AfxSig_v_drawitem, void (ThisClass::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_INITMENUPOPUP() \
  AFX_ON_WM(WM_INITMENUPOPUP, AfxSig_v_initmenupopup, void (ThisClass::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
#define ON_WM_LBUTTONDOWN() AFX_ON_WM(WM_LBUTTONDOWN, AfxSig_v_mouse, void (ThisClass::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_ON_WM(WM_LBUTTONUP, AfxSig_v_mouse, void (ThisClass::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_MOUSEMOVE() AFX_ON_WM(WM_MOUSEMOVE, AfxSig_v_mouse, void (ThisClass::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_ERASEBKGND() AFX_ON_WM(WM_ERASEBKGND, AfxSig_b_erase, BOOL (ThisClass::*)(CDC*), OnEraseBkgnd)
