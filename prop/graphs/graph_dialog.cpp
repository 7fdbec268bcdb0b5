/*
 * Implements the base of the graph dialogs and a page class driven by a table of bindings. A
 * derived constructor registers control ids with field addresses; OnInitDialog prepares spins,
 * lists and pickers and loads the controls; a live control's notification then runs CommitChanges,
 * which exchanges the whole page and refreshes which controls are enabled. Plain controls travel
 * through DoDataExchange, while colours are copied separately in ExchangeData. The same classes
 * serve as modal dialogs through DoModal and as embedded pages through CreatePage.
 */
#include "prop/graphs/graph_dialog.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/messages.h"
#include "platform/win32/tab_control.h"
#include "platform/win32/updown.h"
#include "prop/graphs/graph_settings_dlg.h"

// ---- CDelvoGraphDialog ---------------------------------------------------------

CDelvoGraphDialog::CDelvoGraphDialog(UINT template_id, CWnd* parent)
    : CDialog(template_id, parent), m_nTemplate(template_id) {}

INT_PTR CDelvoGraphDialog::DoModal() {
  // Switches to this module's state so that the dialog template is looked up in this library's
  // resources.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CDialog::DoModal();
}

BOOL CDelvoGraphDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bInitialised = TRUE;
  return TRUE;
}

void CDelvoGraphDialog::CommitChanges() {
  // Edit boxes announce changes while CDialog::OnInitDialog first fills them; without this test,
  // controls not yet loaded would be read back over the records.
  if (!m_bInitialised) return;
  ExchangeData(TRUE);
  // Comes second because it reads the fields just written. Clearing the pen editor's box 1579, for
  // example, stores 0 in bVisible and then disables the other controls.
  UpdateControlStates();
}

void CDelvoGraphDialog::NotifySettingsChanged() {
  if (m_pSettings) m_pSettings->UpdateAllPages(FALSE);
}

BOOL CDelvoGraphDialog::CreatePage(CWnd* parent, const CRect& rect) {
  m_pParentWnd = parent;
  if (!Create(m_nTemplate, parent)) return FALSE;
  // The framework makes a dialog's window a child of its parent's top-level
  // window: a page belongs inside the tab control that shows it, so that
  // hiding a nested set hides its pages too.
  if (parent && parent->GetSafeHwnd() && ::GetParent(m_hWnd) != parent->GetSafeHwnd())
    ::SetParent(m_hWnd, parent->GetSafeHwnd());
  // On a tab strip the place is kept inside the strip's display area: the
  // places the page sets give reach a pixel into the row of tabs and, on
  // the table row's dialog, over the strip's frame.
  CRect place = rect;
  HWND strip = parent ? parent->GetSafeHwnd() : nullptr;
  char16_t kind[32] = {};
  if (strip && ::GetClassNameW(strip, kind, 31) && std::u16string_view(kind) == WC_TABCONTROLW) {
    RECT display{};
    ::GetClientRect(strip, &display);
    ::SendMessageW(strip, TCM_ADJUSTRECT, FALSE, LPARAM(&display));
    // Clips the place to the strip's display area: a left to right span of 2 to 400 in an area of
    // 4 to 396 becomes 4 to 396.
    place.left = std::max(place.left, display.left);
    place.top = std::max(place.top, display.top);
    place.right = std::min(place.right, display.right);
    place.bottom = std::min(place.bottom, display.bottom);
  }
  // The place is given in pixels for the usual dialog font; where the
  // font's dialog units come out wider, the page keeps its own size rather
  // than losing its right-hand controls.
  RECT own{};
  ::GetWindowRect(m_hWnd, &own);
  // The larger of the two sizes wins, so this can exceed the clipped place: 300 pixels offered to
  // a page 340 wide give 340.
  const int width = std::max(int(place.Width()), int(own.right - own.left));
  const int height = std::max(int(place.Height()), int(own.bottom - own.top));
  ::SetWindowPos(m_hWnd, nullptr, place.left, place.top, width, height, SWP_NOZORDER);
  ::ShowWindow(m_hWnd, SW_HIDE);
  return TRUE;
}

BOOL CDelvoGraphDialog::OnCommand(WPARAM wparam, LPARAM lparam) {
  // Enter arrives as IDOK with code 0. Left to CDialog it would reach OnOK, whose EndDialog hides
  // a modeless page.
  if (LOWORD(wparam) == IDOK && HIWORD(wparam) == 0) {
    OnEnterKey();
    return TRUE;
  }
  return CDialog::OnCommand(wparam, lparam);
}

void CDelvoGraphDialog::OnCancel() {
  // A page inside another dialog never ends itself: Esc is its owner's.
  if (m_bModal) CDialog::OnCancel();
}

LRESULT CDelvoGraphDialog::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return CDialog::WindowProc(message, wparam, lparam);
  } catch (...) {
    // An exception must not unwind into the system's message dispatch, so a message whose handler
    // throws is answered with 0.
    return 0;
  }
}

// ---- CGraphFormatPage ----------------------------------------------------------

CGraphFormatPage::binding& CGraphFormatPage::Check(int id, BOOL* field, bool live) {
  m_bindings.push_back({id, kind::check, field});
  m_bindings.back().live = live;
  // The reference is meant for setting options such as checked straight away; adding another
  // binding may move the stored elements.
  return m_bindings.back();
}

CGraphFormatPage::binding& CGraphFormatPage::Int(int id, int* field, int spin, int low, int high, bool live) {
  m_bindings.push_back({id, kind::integer, field, nullptr, spin, low, high, live});
  return m_bindings.back();
}

CGraphFormatPage::binding& CGraphFormatPage::Float(int id, float* field, bool live) {
  m_bindings.push_back({id, kind::real32, field});
  m_bindings.back().live = live;
  return m_bindings.back();
}

CGraphFormatPage::binding& CGraphFormatPage::Double(int id, double* field, int spin, int low, int high, bool live) {
  m_bindings.push_back({id, kind::real64, field, nullptr, spin, low, high, live});
  return m_bindings.back();
}

CGraphFormatPage::binding& CGraphFormatPage::Text(int id, CString* field, bool live) {
  m_bindings.push_back({id, kind::text, field});
  m_bindings.back().live = live;
  return m_bindings.back();
}

CGraphFormatPage::binding& CGraphFormatPage::List(int id, int* field, const word_list& words, bool live) {
  // Stores the address of the word list, so the list must live as long as the page; a temporary
  // would dangle.
  m_bindings.push_back({id, kind::list, field, &words});
  m_bindings.back().live = live;
  return m_bindings.back();
}

CGraphFormatPage::binding& CGraphFormatPage::ComboText(int id, CString* field, const word_list* words, bool live) {
  m_bindings.push_back({id, kind::combo_text, field, words});
  m_bindings.back().live = live;
  return m_bindings.back();
}

CGraphFormatPage::binding& CGraphFormatPage::Colour(int id, COLORREF* field) {
  m_bindings.push_back({id, kind::colour, field});
  return m_bindings.back();
}

void CGraphFormatPage::Button(int id, std::function<void()> action) { m_buttons.emplace_back(id, std::move(action)); }

void CGraphFormatPage::Enable(int id, BOOL enable) {
  if (HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, enable);
}

void CGraphFormatPage::EnableAll(std::initializer_list<int> ids, BOOL enable) {
  for (int id : ids) Enable(id, enable);
}

void CGraphFormatPage::SetText(int id, const CString& text) {
  if (HWND item = ::GetDlgItem(m_hWnd, id)) ::SetWindowTextW(item, text);
}

CDelvoColourPicker* CGraphFormatPage::Picker(int id) {
  for (auto& [picker_id, picker] : m_pickers)
    if (picker_id == id) return picker.get();
  return nullptr;
}

BOOL CGraphFormatPage::OnInitDialog() {
  CDelvoGraphDialog::OnInitDialog();
  for (const binding& b : m_bindings) {
    if (b.spin) {
      if (HWND spin = ::GetDlgItem(m_hWnd, b.spin)) {
        ::SendMessageW(spin, UDM_SETBUDDY, WPARAM(::GetDlgItem(m_hWnd, b.id)), 0);
        ::SendMessageW(spin, UDM_SETRANGE32, WPARAM(b.low), LPARAM(b.high));
      }
    }
    if (b.words && (b.what == kind::list || b.what == kind::combo_text)) FillComboFromList(this, b.id, *b.words);
    if (b.what == kind::colour) {
      HWND item = ::GetDlgItem(m_hWnd, b.id);
      if (!item || Picker(b.id)) continue;
      auto picker = std::make_unique<CDelvoColourPicker>();
      picker->SubclassWindow(item);
      picker->SetDefaultText(m_bAutomaticIsButtonFace ? u"Automatic" : u"");
      picker->SetWindowText(u"");
      // The picker is tied to its window by address, so it is held by pointer and stays put while
      // m_pickers grows.
      m_pickers.emplace_back(b.id, std::move(picker));
    }
  }
  UpdateControlStates();
  // Needed although the base has already loaded once: at that time the combo boxes had not been
  // filled from their word lists, and no picker existed.
  ExchangeData(FALSE);
  return TRUE;
}

BOOL CGraphFormatPage::ExchangeData(BOOL save) {
  for (const binding& b : m_bindings) {
    if (b.what != kind::colour) continue;
    CDelvoColourPicker* picker = Picker(b.id);
    if (!picker) continue;
    auto* field = static_cast<COLORREF*>(b.field);
    if (save) {
      COLORREF c = picker->GetColour();
      // Values above 0xFFFFFF are no real colour but the automatic choice. It becomes the button
      // face where the page allows that, and otherwise the field keeps its old colour.
      if (c > 0xFFFFFF) c = m_bAutomaticIsButtonFace ? ::GetSysColor(COLOR_BTNFACE) : *field;
      *field = c;
    } else {
      picker->SetColour(*field);
    }
  }
  // Colours are already stored when this runs, so a failed check on another control does not undo
  // them.
  return UpdateData(save);
}

void CGraphFormatPage::DoDataExchange(CDataExchange* dx) {
  for (const binding& b : m_bindings) {
    // Lets a page bind an id its template lacks; the transfer functions would fail on a missing
    // control.
    if (!::GetDlgItem(m_hWnd, b.id)) continue;
    switch (b.what) {
      case kind::check: DDX_Check(dx, b.id, *static_cast<BOOL*>(b.field)); break;
      case kind::integer:
        DDX_Text(dx, b.id, *static_cast<int*>(b.field));
        if (b.checked) DDV_MinMaxInt(dx, *static_cast<int*>(b.field), b.low, b.high);
        break;
      case kind::real32: DDX_Text(dx, b.id, *static_cast<float*>(b.field)); break;
      case kind::real64: DDX_Text(dx, b.id, *static_cast<double*>(b.field)); break;
      case kind::text: DDX_Text(dx, b.id, *static_cast<CString*>(b.field)); break;
      case kind::list: {
        int& index = *static_cast<int*>(b.field);
        if (dx->m_bSaveAndValidate) {
          // With nothing selected the result is negative, and the old index stays. DDX_CBIndex
          // would store -1 here.
          const int chosen = int(::SendDlgItemMessageW(m_hWnd, b.id, CB_GETCURSEL, 0, 0));
          if (chosen >= 0) index = chosen;
        } else {
          DDX_CBIndex(dx, b.id, index);
        }
        break;
      }
      case kind::combo_text: DDX_CBString(dx, b.id, *static_cast<CString*>(b.field)); break;
      case kind::colour: break;
    }
  }
}

BOOL CGraphFormatPage::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  // A non-zero lparam is the window of the control that sent the notification; menu and
  // accelerator commands carry zero.
  if (lparam) {
    for (auto& [button_id, action] : m_buttons)
      if (button_id == id && code == BN_CLICKED) {
        action();
        return TRUE;
      }
    for (const binding& b : m_bindings) {
      // A binding that is not live is skipped, yet its value is read whenever another control
      // triggers a commit.
      if (b.id != id || !b.live) continue;
      const bool notifies = (b.what == kind::check && code == BN_CLICKED) ||
                            ((b.what == kind::integer || b.what == kind::real32 || b.what == kind::real64 ||
                              b.what == kind::text) &&
                             code == EN_CHANGE) ||
                            ((b.what == kind::list || b.what == kind::combo_text) && code == CBN_SELCHANGE);
      if (notifies) {
        CommitChanges();
        return TRUE;
      }
    }
  }
  return CDelvoGraphDialog::OnCommand(wparam, lparam);
}

LRESULT CGraphFormatPage::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PICKER_CHOSEN) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Commits the whole page; the colour itself is read back from the picker, not from the
    // message.
    CommitChanges();
    return 0;
  }
  return CDelvoGraphDialog::WindowProc(message, wparam, lparam);
}

// ---- helpers -------------------------------------------------------------------

void FillComboFromList(CWnd* page, int id, const word_list& words) {
  HWND combo = page ? ::GetDlgItem(page->GetSafeHwnd(), id) : nullptr;
  if (!combo) return;
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // List bindings store the position, so the order of the words defines the saved numbers.
  AppendComboWords(page, id, words);
}

void AppendComboWords(CWnd* page, int id, const word_list& words) {
  HWND combo = page ? ::GetDlgItem(page->GetSafeHwnd(), id) : nullptr;
  if (!combo) return;
  for (const char16_t* w : words) ::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(w));
}

CString ListBoxText(HWND list, int index) {
  // A bad index gives a negative length and so an empty string.
  const int length = int(::SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0));
  CString text;
  if (length > 0) {
    ::SendMessageW(list, LB_GETTEXT, WPARAM(index), LPARAM(text.GetBuffer(length + 1)));
    text.ReleaseBuffer();
  }
  return text;
}

CString FontPointSize(const LOGFONTW& font) {
  HDC screen = ::GetDC(nullptr);
  const int per_inch = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  CString text;
  // 72 points make an inch: height -16 at 96 pixels per inch gives 12, and -13 gives 9.75, which
  // rounds to 10. The height is expected to be negative.
  text.Format(u"%d", int(-font.lfHeight * 72.0 / (per_inch > 0 ? per_inch : 96) + 0.5));
  return text;
}
