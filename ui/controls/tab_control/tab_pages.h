#pragma once
// What the screens lend a tab control for its pages. Each page is a whole
// screen document, shown in a page frame of the mini-screen manager; both
// stand above the controls, so the screens fill these hooks when they load
// (null members: the control has no pages to show).
#include "common/screen_settings.h"
#include "platform/framework/afxwin.h"

class CControl;
class CControlDocument;

struct tab_page_hooks {
  // A new, empty page document held by the control.
  CControlDocument* (*new_page)() = nullptr;
  // A page's part of the control record: the page's whole screen record.
  void (*serialize_page)(CControlDocument* page, CArchive& ar) = nullptr;
  // A new page document holding a clone of `page`'s contents.
  CControlDocument* (*clone_page)(CControlDocument* page) = nullptr;
  // A hidden page frame, a child of `parent`, whose screen's marks and
  // saves go to `owner`: the frame, or null.
  CWnd* (*create_frame)(CControlDocument* owner, CWnd* parent, const CString& name) = nullptr;
  CControlDocument* (*frame_document)(CWnd* frame) = nullptr;
  // Moves `stored`'s contents into the frame's document (`stored` is left
  // empty for the caller to delete) and makes their windows.
  void (*take_contents)(CWnd* frame, CControlDocument* stored) = nullptr;
  // Shows (with the focus) or hides a frame, and sets its page-shown flag.
  void (*show_frame)(CWnd* frame, BOOL show) = nullptr;
  // The manager's active page frame.
  void (*set_active)(CWnd* frame) = nullptr;
  // The frame's window goes (the frame with it).
  void (*destroy_frame)(CWnd* frame) = nullptr;
  // "Save changes?" for a page (6 yes, 7 no, 2 cancel).
  int (*prompt_save)(CControlDocument* page) = nullptr;
  int (*run_activation)(CControlDocument* page) = nullptr;
  int (*run_deactivation)(CControlDocument* page) = nullptr;
  // The page's screen settings (fTabDisabled).
  PROP_SCREEN* (*settings)(CControlDocument* page) = nullptr;
  // Removes `control` from the page alone (not deleted): 1 when it was
  // there.
  int (*remove_control)(CControlDocument* page, CControl* control) = nullptr;
};
tab_page_hooks& TabPageHooks();
