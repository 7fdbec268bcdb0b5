// CPropertySheet and CPropertyPage: the sheet's own template (a tab control
// and, when modal, OK, Cancel and Apply), pages made from their templates as
// child dialogs when first shown, the page notifications, and page changes
// that always go through the tab control's selection.
#include "platform/framework/afx_propsheet.h"

#include <algorithm>

#include "platform/dialogs/dialog_manager.h"
#include "platform/dialogs/dialog_template_writer.h"
#include "platform/dialogs/page_shown.h"
#include "platform/framework/afx_module_state.h"
#include "platform/resources/resource_table.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/input.h"

namespace {

// Frame and state bits a page's template may carry that do not fit a child window. WS_POPUP
// contradicts WS_CHILD, WS_VISIBLE would show the page before ShowSelected has placed it, and
// WS_DISABLED would leave it deaf to input.
constexpr DWORD page_frame_bits = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE |
                                  WS_DISABLED | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// A page's template made a hidden child: the style word sits at 0, or at 12
// in an extended template.
bool child_template(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  // 18 bytes is the fixed head of a plain DLGTEMPLATE: two style words, the item count and four
  // 16-bit coordinates.
  if (size < 18) return false;
  out->assign(data, data + size);
  // An extended template opens with version 1 and signature 0xFFFF, stored low byte first. Its
  // help ID comes next, which pushes the extended style to 8 and the style to 12.
  const bool extended = (*out)[0] == 1 && (*out)[1] == 0 && (*out)[2] == 0xFF && (*out)[3] == 0xFF;
  const size_t style_at = extended ? 12 : 0, ex_at = extended ? 8 : 4;
  if (size < style_at + 4) return false;
  // Reading and writing byte by byte needs no alignment and fixes the order as little-endian:
  // 0x40000000 is stored as 00 00 00 40.
  auto get = [&](size_t at) {
    return DWORD((*out)[at]) | DWORD((*out)[at + 1]) << 8 | DWORD((*out)[at + 2]) << 16 | DWORD((*out)[at + 3]) << 24;
  };
  auto put = [&](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) (*out)[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  // Clearing comes before setting. DS_CONTROL and WS_EX_CONTROLPARENT let Tab move from the
  // sheet's controls into the page's.
  put(style_at, (get(style_at) & ~page_frame_bits) | WS_CHILD | DS_CONTROL);
  put(ex_at, get(ex_at) | WS_EX_CONTROLPARENT);
  return true;
}


}  // namespace

// ---- CPropertyPage ------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT template_id, UINT caption_id) : CDialog(template_id), m_nCaptionID(caption_id) {}
CPropertyPage::CPropertyPage(const char16_t* template_name, UINT caption_id)
    : CDialog(template_name), m_nCaptionID(caption_id) {}

BOOL CPropertyPage::OnSetActive() {
  // RemovePage and DoModal set this flag again once the page's window is gone, because the next
  // window is filled by its own initialisation.
  if (m_bFirstSetActive) {
    m_bFirstSetActive = FALSE;
    return TRUE;
  }
  return UpdateData(FALSE);
}

// Moves the controls into the members. A field that fails its check makes this FALSE, which
// OnNotify turns into the TRUE that AskLeave takes as a refusal.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// The flag is cleared after OnOK, and ApplyAll then greys the Apply button from the flags of the
// pages. An override that skips this base method leaves its page marked as changed.
BOOL CPropertyPage::OnApply() {
  OnOK();
  m_bChanged = FALSE;
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

void CPropertyPage::SetModified(BOOL changed) {
  // The flag is kept even without a window. With one, the message makes the sheet store the same
  // flag and refresh Apply.
  m_bChanged = changed;
  if (m_hWnd)
    if (HWND sheet = ::GetParent(m_hWnd)) ::SendMessageW(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, WPARAM(m_hWnd), 0);
}

BOOL CPropertyPage::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  // NotifyPage puts the sheet's window in hwndFrom, so this test separates page notifications from
  // those of the page's own controls, whose codes must go to CDialog.
  if (!header || header->hwndFrom != ::GetParent(m_hWnd)) return CDialog::OnNotify(wparam, lparam, result);
  switch (header->code) {
    case PSN_SETACTIVE: *result = OnSetActive() ? 0 : -1; return TRUE;
    // The sense is reversed here: the handler's TRUE means "may leave", while a nonzero answer to
    // the notification means "stay". PSN_QUERYCANCEL works the same way.
    case PSN_KILLACTIVE: *result = OnKillActive() ? FALSE : TRUE; return TRUE;
    // A refusal stops ApplyAll without a page change, since ApplyAll switches pages for
    // PSNRET_INVALID alone.
    case PSN_APPLY: *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; return TRUE;
    case PSN_RESET: OnReset(); *result = 0; return TRUE;
    case PSN_QUERYCANCEL: *result = OnQueryCancel() ? FALSE : TRUE; return TRUE;
    default: return CDialog::OnNotify(wparam, lparam, result);
  }
}

// The sheet does the keys of its pages (Tab across pages, Enter, Esc).
BOOL CPropertyPage::PreTranslateMessage(MSG* msg) { return CWnd::PreTranslateMessage(msg); }

plat_resource_bytes CPropertyPage::Template(HINSTANCE* module) const {
  HINSTANCE found = nullptr;
  plat_resource_bytes bytes;
  // When no template is found, `module` is left untouched and the result is null, which callers
  // test before reading bytes.
  if (!find_template(m_lpszTemplateName, &found, &bytes)) return nullptr;
  if (module) *module = found;
  return bytes;
}

// Last choice for a tab's text. A template that is missing or does not parse gives an empty
// caption, not an error.
CString CPropertyPage::TemplateCaption() const {
  plat_resource_bytes bytes = Template();
  plat_dialog_template parsed;
  std::string error;
  if (!bytes || !plat_dialog_parse(bytes->data(), bytes->size(), &parsed, &error)) return CString();
  return CString(parsed.caption.text.c_str());
}

BOOL CPropertyPage::CreatePage(CPropertySheet* sheet) {
  plat_resource_bytes bytes = Template(&m_hTemplateModule);
  std::vector<uint8_t> child;
  // The resource bytes stay as they are; the style changes go into the local copy that the window
  // is made from.
  if (!bytes || !child_template(bytes->data(), bytes->size(), &child)) return FALSE;
  m_pParentWnd = sheet;
  return CreateIndirect(child.data(), child.size(), sheet->m_hWnd);
}

// ---- CPropertySheet -----------------------------------------------------------

CPropertySheet::CPropertySheet(UINT caption_id, CWnd* parent, UINT select_page) : m_nStartPage(select_page) {
  m_pParentWnd = parent;
  m_strCaption.LoadString(caption_id);
}

CPropertySheet::CPropertySheet(const char16_t* caption, CWnd* parent, UINT select_page)
    : m_strCaption(caption ? caption : u""), m_nStartPage(select_page) {
  m_pParentWnd = parent;
}

CPropertySheet::~CPropertySheet() {
  // The window is destroyed only while its handle still maps to this very object, so a sheet that
  // merely wraps a window owned by another object leaves it alone.
  if (m_hWnd && ::IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

std::vector<uint8_t> CPropertySheet::SheetTemplate(DWORD style, DWORD ex_style, bool buttons) const {
  // The sizes and the buttons' 0, 0 positions are provisional, because Layout moves everything
  // once the window exists and dialog units can be mapped. Apply starts disabled until UpdateApply
  // finds a changed page.
  plat_dialog_template_writer w(style | DS_SETFONT, 0, 0, 200, 150, std::u16string(m_strCaption), 8, u"MS Shell Dlg");
  (void)ex_style;
  w.item(std::u16string(WC_TABCONTROLW), WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 7, 7, 186, 110,
         AFX_IDC_TAB_CONTROL);
  if (buttons) {
    w.item(DLG_CLASS_BUTTON, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 50, 14, IDOK, u"OK");
    w.item(DLG_CLASS_BUTTON, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 50, 14, IDCANCEL, u"Cancel");
    w.item(DLG_CLASS_BUTTON, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0, 0, 50, 14,
           ID_APPLY_NOW, u"&Apply");
  }
  return w.take();
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD ex_style) {
  if (m_hWnd) return FALSE;
  // -1 stands for "no style given"; any other value, 0 included, is used as it is.
  if (style == DWORD(-1)) style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_3DLOOK;
  if (parent) m_pParentWnd = parent;
  // Set before the window is made, since OnInitDialog calls Layout, which reads it to decide
  // whether there are buttons to place.
  modal_sheet_ = false;
  const std::vector<uint8_t> t = SheetTemplate(style, ex_style, false);
  // An owner has to be a top-level window, so a parent that is itself a child is replaced by its
  // root.
  HWND owner = m_pParentWnd ? ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : nullptr;
  if (!CreateIndirect(t.data(), t.size(), owner)) return FALSE;
  // The template carries no extended style, so it is added to the finished window.
  if (ex_style) ModifyStyleEx(0, ex_style);
  return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
  if (m_hWnd) return -1;
  modal_sheet_ = true;
  const std::vector<uint8_t> t =
      SheetTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE | DS_3DLOOK, 0, true);
  // Only the sheet's own parent owns it: none given, none taken.
  HWND owner = m_pParentWnd && m_pParentWnd->m_hWnd ? ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : nullptr;
  const INT_PTR result = DoModalIndirect(t.data(), t.size(), PLAT_UI_PROPERTY_SHEET, owner);
  // The page windows went with the sheet. Resetting the index and the first-activation flags lets
  // the same object run DoModal again.
  active_ = -1;
  for (CPropertyPage* p : pages_) p->m_bFirstSetActive = TRUE;
  return result;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  // The sheet stores the bare pointer and does not delete it, so the page must stay alive while it
  // is listed. Before the window exists this is all that happens; OnInitDialog makes the tabs.
  pages_.push_back(page);
  if (!m_hWnd) return;
  CString caption = page->m_strCaption;
  // The page's own string wins, then the caption resource, then the template's caption.
  if (caption.IsEmpty() && page->m_nCaptionID) caption.LoadString(page->m_nCaptionID);
  if (caption.IsEmpty()) caption = page->TemplateCaption();
  // Tab indexes must match positions in pages_: the third page goes in at 3 - 1 = 2.
  GetTabControl()->InsertItem(int(pages_.size()) - 1, caption);
  // No page was showing, so the one the tab control has selected is brought up.
  if (active_ < 0) ShowSelected();
}

void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

// Removes the page from pages_ and its tab from the control, keeping the two in step. The page is
// not asked with PSN_KILLACTIVE, and an index out of range, such as the -1 for an unlisted page,
// does nothing.
void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= int(pages_.size())) return;
  CPropertyPage* page = pages_[size_t(index)];
  pages_.erase(pages_.begin() + index);
  if (!m_hWnd) return;
  const bool was_active = index == active_;
  if (page->m_hWnd) page->DestroyWindow();
  // The page can be added again later and then starts with a fresh window.
  page->m_bFirstSetActive = TRUE;
  GetTabControl()->DeleteItem(index);
  if (was_active) {
    // Must come before ShowSelected, which returns early when the selected index equals active_.
    active_ = -1;
    if (!pages_.empty()) {
      // The page that moved into the gap is chosen, or the new last one. Removing index 2 of three
      // pages gives min(2, 1) = 1; removing index 0 gives 0.
      GetTabControl()->SetCurSel(std::min(index, int(pages_.size()) - 1));
      ShowSelected();
    }
  } else if (active_ > index) {
    // Pages after the gap moved down by one: with page 3 active, removing page 1 makes it page 2.
    --active_;
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : int(it - pages_.begin());
}

// Before the window exists the answer is the page the sheet will start with, before OnInitDialog
// limits it to the page count.
int CPropertySheet::GetActiveIndex() const { return m_hWnd ? active_ : int(m_nStartPage); }
CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

CTabCtrl* CPropertySheet::GetTabControl() const {
  // The handle is looked up on every call, so the shared wrapper follows the current window and
  // holds null when there is none.
  tab_wrapper_.m_hWnd = m_hWnd ? ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL) : nullptr;
  return &tab_wrapper_;
}

void CPropertySheet::SetTitle(const char16_t* title) {
  m_strCaption = title ? title : u"";
  if (m_hWnd) ::SetWindowTextW(m_hWnd, m_strCaption);
}

LRESULT CPropertySheet::NotifyPage(CPropertyPage* page, UINT code, LPARAM lparam) {
  // A page without a window answers 0, which callers read as consent: it may be left, it applied
  // without error, it does not object to Cancel.
  if (!page || !page->m_hWnd) return 0;
  PSHNOTIFY n{};
  // CPropertyPage::OnNotify recognises the sheet by this handle. The header is the first member of
  // PSHNOTIFY, so a pointer to the whole also serves as an NMHDR pointer, and the send returns
  // before `n` goes out of scope.
  n.hdr.hwndFrom = m_hWnd;
  n.hdr.code = code;
  n.lParam = lparam;
  return ::SendMessageW(page->m_hWnd, WM_NOTIFY, 0, LPARAM(&n));
}

bool CPropertySheet::AskLeave() {
  CPropertyPage* page = GetPage(active_);
  return !page || NotifyPage(page, PSN_KILLACTIVE) == 0;
}

void CPropertySheet::Layout() {
  // The largest page sets the display area; the tab control and the buttons
  // are placed around it, and the sheet takes the size they need.
  SIZE page{0, 0};
  // Sizes come from the templates because pages not yet shown have no window to measure. A
  // template that cannot be read is passed over.
  for (CPropertyPage* p : pages_) {
    plat_resource_bytes bytes = p->Template();
    plat_dialog_template parsed;
    std::string error;
    if (!bytes || !plat_dialog_parse(bytes->data(), bytes->size(), &parsed, &error)) continue;
    // Dialog units become pixels using the sheet's own font, so the sheet's window must exist by
    // now.
    RECT r{0, 0, parsed.cx, parsed.cy};
    ::MapDialogRect(m_hWnd, &r);
    page.cx = std::max(page.cx, r.right);
    page.cy = std::max(page.cy, r.bottom);
  }
  // With no measurable page, a display area of 186 by 100 dialog units is used.
  if (!page.cx || !page.cy) {
    RECT r{0, 0, 186, 100};
    ::MapDialogRect(m_hWnd, &r);
    page = SIZE{r.right, r.bottom};
  }
  RECT unit{0, 0, 7, 7};
  ::MapDialogRect(m_hWnd, &unit);
  const int margin = unit.right;
  RECT tab{margin, margin, margin + page.cx, margin + page.cy};
  // TRUE turns a wanted display area into the control's outer rectangle, which is then moved back
  // to the margin. Say the margin is 10 and the page 300 by 200: if 10,10,310,210 grows to
  // 6,-12,314,214, the shift of 4,22 gives 10,10,318,236, and the width becomes 328.
  GetTabControl()->AdjustRect(TRUE, &tab);
  ::OffsetRect(&tab, margin - tab.left, margin - tab.top);
  ::MoveWindow(GetTabControl()->m_hWnd, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top, TRUE);
  int width = tab.right + margin, height = tab.bottom + margin;
  if (modal_sheet_) {
    RECT b{0, 0, 50, 14}, gap{0, 0, 4, 4};
    ::MapDialogRect(m_hWnd, &b);
    ::MapDialogRect(m_hWnd, &gap);
    const int y = tab.bottom + margin;
    // Buttons are laid from the right edge leftwards, Apply first. With width 328, margin 10,
    // buttons 75 wide and a gap of 6, they start at 243, 162 and 81.
    int x = width - margin - b.right;
    for (int id : {ID_APPLY_NOW, IDCANCEL, IDOK}) {
      ::MoveWindow(::GetDlgItem(m_hWnd, id), x, y, b.right, b.bottom, TRUE);
      x -= b.right + gap.right;
    }
    height = y + b.bottom + margin;
  }
  // So far the size is that of the client area; the caption and borders are added for the current
  // styles.
  RECT frame{0, 0, width, height};
  ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  CTabCtrl* tab = GetTabControl();
  // The font and the tabs go in before Layout, because the height of the tab row enters into
  // AdjustRect.
  tab->SendMessage(WM_SETFONT, WPARAM(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)), FALSE);
  for (size_t i = 0; i < pages_.size(); ++i) {
    CPropertyPage* p = pages_[i];
    CString caption = p->m_strCaption;
    if (caption.IsEmpty() && p->m_nCaptionID) caption.LoadString(p->m_nCaptionID);
    if (caption.IsEmpty()) caption = p->TemplateCaption();
    tab->InsertItem(int(i), caption);
  }
  Layout();
  // Centring needs the final size, so it follows Layout.
  if (!(GetStyle() & WS_CHILD)) CenterWindow();
  active_ = -1;
  if (!pages_.empty()) {
    // A start page past the end falls back to the last: 7 with three pages gives 2. TCM_SETCURSEL
    // sends no TCN_SELCHANGE, so ShowSelected is called by hand.
    tab->SetCurSel(std::min(int(m_nStartPage), int(pages_.size()) - 1));
    ShowSelected();
  }
  return TRUE;
}

void CPropertySheet::ShowSelected() {
  CTabCtrl* tab = GetTabControl();
  // The control's own selection is read instead of a requested index, so a control that redirects
  // a selection is followed.
  const int index = tab->GetCurSel();
  if (index == active_ || index < 0 || index >= int(pages_.size())) return;
  if (CPropertyPage* old = GetPage(active_))
    if (old->m_hWnd) old->ShowWindow(SW_HIDE);
  CPropertyPage* page = pages_[size_t(index)];
  if (!page->m_hWnd && !page->CreatePage(this)) return;
  // The control's screen rectangle is mapped to the sheet's client coordinates, then cut to the
  // display area below the tabs. The page is a sibling of the control, so HWND_TOP is needed to
  // keep it in front.
  RECT display;
  ::GetWindowRect(tab->m_hWnd, &display);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&display), 2);
  tab->AdjustRect(FALSE, &display);
  ::SetWindowPos(page->m_hWnd, HWND_TOP, display.left, display.top, display.right - display.left,
                 display.bottom - display.top, SWP_NOACTIVATE);
  // Set before PSN_SETACTIVE, so a page that asks the sheet for the active index in OnSetActive
  // gets its own.
  active_ = index;
  NotifyPage(page, PSN_SETACTIVE);
  // The page's handler may have destroyed windows, so both handles are tested again.
  if (page->m_hWnd) page->ShowWindow(SW_SHOW);
  if (m_hWnd) plat_page_shown(m_hWnd);
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= int(pages_.size())) return FALSE;
  if (!m_hWnd) {
    m_nStartPage = UINT(index);
    return TRUE;
  }
  if (index == active_) return TRUE;
  // Selecting by message raises no TCN_SELCHANGING, so the page is asked here. It comes first, as
  // a refusal must leave the selection alone.
  if (!AskLeave()) return FALSE;
  // The message returns the previous selection. -1 is normal when nothing was selected, so it
  // counts as a refusal only while a page is active.
  const LRESULT answer = GetTabControl()->SendMessage(TCM_SETCURSEL, WPARAM(index));
  if (answer == -1 && active_ >= 0) return FALSE;  // the tab control refused
  ShowSelected();
  return TRUE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

// Pages without a window were not shown, so they hold no edits and are skipped. The first refusal
// ends the loop; pages before it have already applied and are not rolled back.
bool CPropertySheet::ApplyAll(bool ok) {
  for (size_t i = 0; i < pages_.size(); ++i) {
    CPropertyPage* p = pages_[i];
    if (!p->m_hWnd) continue;
    const LRESULT r = NotifyPage(p, PSN_APPLY, ok ? TRUE : FALSE);
    if (r == PSNRET_INVALID) SetActivePage(int(i));
    if (r != PSNRET_NOERROR) return false;
  }
  UpdateApply();
  return true;
}

void CPropertySheet::UpdateApply() {
  HWND apply = m_hWnd ? ::GetDlgItem(m_hWnd, ID_APPLY_NOW) : nullptr;
  // A modeless sheet has no Apply button and stops here.
  if (!apply) return;
  bool changed = false;
  for (CPropertyPage* p : pages_) changed = changed || (p->m_hWnd && p->m_bChanged);
  ::EnableWindow(apply, changed);
}

BOOL CPropertySheet::PressButton(int button) {
  if (!m_hWnd) return FALSE;
  switch (button) {
    case PSBTN_OK:
      // Leaving comes first because it checks the active page's fields and moves them into its
      // members, which applying then uses.
      if (!AskLeave() || !ApplyAll(true)) return FALSE;
      // A modeless sheet stays open; its caller learns from TRUE that the pages accepted.
      if (m_bModal) EndDialog(IDOK);
      return TRUE;
    case PSBTN_CANCEL:
      // The active page alone can veto Cancel, but afterwards every created page hears PSN_RESET.
      if (NotifyPage(GetPage(active_), PSN_QUERYCANCEL)) return FALSE;
      for (CPropertyPage* p : pages_)
        if (p->m_hWnd) NotifyPage(p, PSN_RESET);
      if (m_bModal) EndDialog(IDCANCEL);
      return TRUE;
    case PSBTN_APPLYNOW:
      return AskLeave() && ApplyAll(false);
    default:
      return FALSE;
  }
}

BOOL CPropertySheet::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  HWND tab = GetTabControl()->m_hWnd;
  if (!header || !tab || header->hwndFrom != tab) return CDialog::OnNotify(wparam, lparam, result);
  if (header->code == TCN_SELCHANGING) {
    // The tab control's owner may refuse first (a reflected handler), then
    // the page that would be left.
    LRESULT own = 0;
    // A nonzero answer from the reflected handler settles the matter and the page is not asked.
    if (CDialog::OnNotify(wparam, lparam, &own) && own) {
      *result = own;
      return TRUE;
    }
    *result = AskLeave() ? FALSE : TRUE;
    return TRUE;
  }
  if (header->code == TCN_SELCHANGE) {
    LRESULT own = 0;
    CDialog::OnNotify(wparam, lparam, &own);
    // The control has already changed its selection by now, and the page was asked during
    // TCN_SELCHANGING, so it is not asked again.
    ShowSelected();
    *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wparam, lparam, result);
}

BOOL CPropertySheet::OnCommand(WPARAM wparam, LPARAM lparam) {
  // These clicks are kept from CDialog even when a page refuses, so its default OK and Cancel
  // handling cannot close the sheet past the pages.
  if (modal_sheet_ && HIWORD(wparam) == BN_CLICKED) {
    switch (LOWORD(wparam)) {
      case IDOK: PressButton(PSBTN_OK); return TRUE;
      case IDCANCEL: PressButton(PSBTN_CANCEL); return TRUE;
      case ID_APPLY_NOW: PressButton(PSBTN_APPLYNOW); return TRUE;
    }
  }
  return CDialog::OnCommand(wparam, lparam);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
  // Ctrl+Tab and Ctrl+Page Down step to the next page, with Shift or Page Up
  // to the previous one, asking the page as a click on its tab does.
  if (msg->message == WM_KEYDOWN && m_hWnd && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) &&
      (::GetKeyState(VK_CONTROL) & 0x8000) && (msg->wParam == VK_TAB || msg->wParam == VK_NEXT || msg->wParam == VK_PRIOR)) {
    const int n = int(pages_.size());
    if (n > 1 && active_ >= 0) {
      const bool back = msg->wParam == VK_PRIOR || (msg->wParam == VK_TAB && (::GetKeyState(VK_SHIFT) & 0x8000));
      // Adding n - 1 steps back without a negative remainder: with three pages, back from 0 gives
      // 2 % 3 = 2 and forward from 2 gives 3 % 3 = 0.
      SetActivePage((active_ + (back ? n - 1 : 1)) % n);
    }
    // The key is swallowed even if the page refused or there is a single page.
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case PSM_GETTABCONTROL:
      return LRESULT(GetTabControl()->m_hWnd);
    case PSM_GETCURRENTPAGEHWND: {
      CPropertyPage* p = GetActivePage();
      return LRESULT(p ? p->m_hWnd : nullptr);
    }
    case PSM_SETCURSEL: {
      int index = int(wparam);
      // A page window in lparam takes precedence over the index in wparam, which is kept when no
      // page matches.
      if (lparam)
        for (size_t i = 0; i < pages_.size(); ++i)
          if (pages_[i]->m_hWnd == reinterpret_cast<HWND>(lparam)) index = int(i);
      return SetActivePage(index);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED:
      // The page is identified by its window, and Apply is refreshed after the flag is stored.
      for (CPropertyPage* p : pages_)
        if (p->m_hWnd == reinterpret_cast<HWND>(wparam)) p->m_bChanged = message == PSM_CHANGED;
      UpdateApply();
      return 0;
    case PSM_APPLY:
      return PressButton(PSBTN_APPLYNOW);
    case PSM_PRESSBUTTON:
      PressButton(int(wparam));
      return 0;
    case PSM_SETTITLEW:
      SetTitle(reinterpret_cast<const char16_t*>(lparam));
      return 0;
  }
  return CDialog::WindowProc(message, wparam, lparam);
}
