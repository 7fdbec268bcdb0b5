/*
 * Runs a modeless property sheet whose tabs follow the selected object's type. An object's record
 * has to be set with SetControlProps or SetScreenProps before SetObject, which picks the pages by
 * type, rebuilds the tab set when the type differs from the last one and sends the active page
 * WM_PROP_RELOAD. Page 0 is the empty selection's page and stays in the set throughout; the common
 * pages come next and the type's own pages last. Closing hides the window and leaves the object
 * alive, and losing activation can hide it too unless it is pinned. Destroying the window deletes
 * the object.
 */
#include "prop/sheet/prop_sheet.h"

#include <algorithm>

#include "prop/app/prop_app.h"
#include "prop/pages/base_page.h"
#include "prop/pages/page_services.h"

CPropSheet::CPropSheet(CWnd* parent) : CPropertySheet(PropString(61000), parent) {
  m_commands.SetListMode(0);
  m_activation.SetListMode(1);
  m_deactivation.SetListMode(2);
  AddPage(&m_none);
}

CPropSheet::~CPropSheet() {
  if (!m_bDetached && PropApp()) PropApp()->OnSheetDestroyed(this);
}

BOOL CPropSheet::Create(CWnd* owner) {
  m_pParentWnd = owner;
  return CPropertySheet::Create(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, WS_EX_TOOLWINDOW);
}

void CPropSheet::SetControlProps(PROP_CONTROL* props) {
  m_pControlProps = props;
  m_pScreenProps = nullptr;
}

void CPropSheet::SetScreenProps(PROP_SCREEN* props) {
  m_pScreenProps = props;
  m_pControlProps = nullptr;
}

bool CPropSheet::HasCommonPages(int type) const {
  return type != 0 && type != 1 && type != 19 && type != 22 && !m_bRuntimeMode;
}

bool CPropSheet::AppearanceDisabled(int type) {
  switch (type) {
    case 6:
    case 8:
    case 11:
    case 13:
    case 14:
    case 15:
    case 17:
    case 20:
    case 21: return true;
    default: return false;
  }
}

std::vector<CBasePage*> CPropSheet::OwnPages(int type) {
  if (type == 1 || type == 22) {
    // A screen's pages follow where it is shown.
    const int kind = m_pScreenProps ? m_pScreenProps->nScreenKind : -1;
    if (kind == 0 || kind == 1)
      return {&m_screenTemplate, &m_screenAdvanced, &m_screenFill, &m_screenImage,
              &m_activation,     &m_deactivation,   &m_screenMenu, &m_screenLinks};
    if (kind == 3) return {&m_screenFill, &m_screenImage, &m_activation, &m_deactivation};
    // Kind 2 and a missing record end here with no pages, which makes BuildPageSet fall back to
    // page 0.
    return {};
  }
  switch (type) {
    case 2: return {&m_checkBtn};
    case 3: return {&m_commands, &m_buttonAdvanced, &m_buttonBitmaps};
    case 4: return {&m_dropList, &m_dropListAdvanced};
    case 5: return {&m_editBox, &m_editBoxAdvanced};
    case 8: return {&m_model};
    case 9: return {&m_radioBtn};
    case 10: return {&m_slider, &m_sliderValue, &m_sliderLinks};
    case 11: return {&m_staticFrame};
    case 12: return {&m_staticText};
    case 13: return {&m_toolView};
    case 14: return {&m_animation};
    case 15: return {&m_custom};
    case 16: return {&m_tabControl, &m_tabAdvanced, &m_tabDisabled};
    case 17: return {&m_media};
    case 18: return {&m_listBox};
    case 6:
    case 20:
    case 21: return m_graphPages.Pages(type);
    default: return {};
  }
}

void CPropSheet::SetObject(CWnd* object, UINT* type) {
  const int new_type = type ? int(*type) : 0;
  // The menu being edited is written before another object is shown.
  if (GetSafeHwnd() && GetActivePage() == &m_screenMenu) m_screenMenu.SaveIfChanged();
  if (new_type == 0 || new_type == 19) {
    m_pControlWnd = m_pScreenWnd = nullptr;
    m_pControlProps = nullptr;
    m_pScreenProps = nullptr;
  } else if (new_type == 1 || new_type == 22) {
    m_pControlWnd = nullptr;
    m_pScreenWnd = object;
  } else {
    m_pControlWnd = object;
    m_pScreenWnd = nullptr;
  }
  if (new_type != m_nObjectType) {
    const int previous = m_nObjectType;
    // BuildPageSet reads the new type from the member, so this has to be set before the call; the
    // old type travels as the argument.
    m_nObjectType = new_type;
    BuildPageSet(previous);
  }
  if (auto* page = dynamic_cast<CBasePage*>(GetActivePage())) {
    if (page->GetSafeHwnd()) {
      // The page's own notifications while it refills are not edits.
      page->SendMessage(WM_PROP_RELOAD, 0, 0);
    }
  }
}

void CPropSheet::PrepareCommonPages(int previous) {
  // Five pages are page 0, three common ones and one of the type's own. Going from type 2 to type
  // 9, for example, only index 4 has to go and the common tabs stay in place.
  if (HasCommonPages(previous) && HasCommonPages(m_nObjectType) && GetPageCount() == 5) {
    RemovePage(4);
    return;
  }
  while (GetPageCount() > 1) RemovePage(GetPageCount() - 1);
  if (HasCommonPages(m_nObjectType)) {
    AddPage(&m_general);
    AddPage(&m_appearance);
    AddPage(&m_exStyle);
  }
}

void CPropSheet::BuildPageSet(int previous) {
  const int was_active = GetActiveIndex();
  // Disabled tabs are remembered by index, so a grey state left by the old type would pass to the
  // new one. It must be cleared before pages are removed, because EnableTab refuses an index the
  // strip no longer has.
  m_tabs.EnableTab(2, TRUE);
  PrepareCommonPages(previous);
  const int type = m_nObjectType;
  if (type == 0 || type == 19) {
    m_none.SetText(type == 0 ? u"No selection" : u"Linked Control");
  } else {
    for (CBasePage* page : OwnPages(type)) AddPage(page);
    // The greyed "Appearance" tab of some types is a common page; a
    // run-time set has none, and its index 2 is the type's own second page
    // (a graph's "Advanced 1"), which stays reachable.
    if (AppearanceDisabled(type) && !m_bRuntimeMode) m_tabs.EnableTab(2, FALSE);
    int target = -1;
    if (type == 1 || type == 22) {
      if (m_pScreenProps) target = was_active == 2 ? 2 : 1;
    } else {
      // The tab position is kept where the new type has one. Outside run-time mode, from type 3 (7
      // pages) to type 2 (5 pages), index 4 stays 4 while index 6 falls back to 1.
      target = was_active >= 1 && was_active < GetPageCount() ? was_active : 1;
    }
    if (target >= 0 && target < GetPageCount()) {
      if (target == GetActiveIndex()) {
        if (auto* page = dynamic_cast<CBasePage*>(GetActivePage())) page->SendMessage(WM_PROP_RELOAD, 0, 0);
      } else {
        SetActivePage(target);
      }
    }
  }
  if (GetPageCount() < 2) {
    m_tabs.EnableTab(0, TRUE);
    SetActivePage(0);
  } else {
    m_tabs.EnableTab(0, FALSE);
  }
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* page = dynamic_cast<CBasePage*>(GetPage(i))) page->OnAddedToSheet(i);
  if (GetSafeHwnd()) m_tabs.Invalidate(TRUE);
}

BOOL CPropSheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  m_tabs.Init(GetTabControl()->GetSafeHwnd());
  const int previous = m_nObjectType;
  // The sheet opens on the empty selection whatever type was set before the window existed.
  m_nObjectType = 0;
  BuildPageSet(previous);
  return TRUE;
}

BOOL CPropSheet::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  if (header && header->hwndFrom == m_tabs.GetSafeHwnd() && header->code == TCN_SELCHANGING) {
    // A click that lands on a greyed tab changes nothing. Only a click: the
    // arrow keys step over greyed tabs wherever the pointer rests.
    const bool clicked = ::GetKeyState(VK_LBUTTON) < 0;
    POINT at{};
    ::GetCursorPos(&at);
    ::ScreenToClient(m_tabs.GetSafeHwnd(), &at);
    TCHITTESTINFO hit{};
    hit.pt = at;
    const int index = int(::SendMessageW(m_tabs.GetSafeHwnd(), TCM_HITTEST, 0, LPARAM(&hit)));
    if (clicked && index >= 0 && !m_tabs.IsTabEnabled(index)) {
      *result = TRUE;
      return TRUE;
    }
  }
  if (header && header->code == UDN_DELTAPOS) {
    auto* delta = reinterpret_cast<NMUPDOWN*>(lparam);
    // iPos + iDelta is the position the spin button is about to take: 1 with a step of -1 gives 0
    // and repaints the strip. The step itself is not refused here.
    if (delta->iPos + delta->iDelta <= 0) {
      RECT r{};
      if (m_tabs.SendMessage(TCM_GETITEMRECT, 1, LPARAM(&r))) ::InvalidateRect(m_tabs.GetSafeHwnd(), &r, TRUE);
      m_tabs.Invalidate(TRUE);
    }
  }
  return CPropertySheet::OnNotify(wparam, lparam, result);
}

void CPropSheet::OnActivate(UINT state, HWND other) {
  if (!m_pParentWnd) return;
  if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
    ::FlashWindow(m_hWnd, FALSE);
    return;
  }
  // A box or dialog the sheet owns (an error its page raised) is part of
  // the user's work on the sheet: it stays shown, and active again once
  // that window closes.
  for (HWND w = other; w; w = ::GetWindow(w, GW_OWNER))
    if (w == m_hWnd) return;
  // A null other, as when another program's window takes over, skips the loop above and ends here.
  if (!m_tabs.IsPinned() && IsWindowVisible()) ShowWindow(SW_HIDE);
}

void CPropSheet::OnClose() {
  ShowWindow(SW_HIDE);
  m_general.SwitchNumberingOff();
  if (m_bRuntimeMode && m_pControlWnd && ::IsWindow(m_pControlWnd->GetSafeHwnd())) {
    m_pControlWnd->SendMessage(WM_PROP_EXCHANGE, 1, 0);
    m_bHideOnDeactivate = 1;
  }
}

LRESULT CPropSheet::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    switch (message) {
      case WM_ACTIVATE:
        // While m_bHideOnDeactivate is 0 a deactivation is dropped whole: neither the base class
        // nor OnActivate sees it, so the sheet stays visible.
        if (LOWORD(wparam) == WA_INACTIVE && !m_bHideOnDeactivate) return 0;
        {
          const LRESULT r = CPropertySheet::WindowProc(message, wparam, lparam);
          OnActivate(LOWORD(wparam), reinterpret_cast<HWND>(lparam));
          return r;
        }
      case WM_CLOSE: OnClose(); return 0;
      case WM_SYSCOMMAND:
        // The low four bits of a WM_SYSCOMMAND code belong to the system, so 0xF063 also has to
        // count as SC_CLOSE (0xF060).
        if ((wparam & 0xFFF0) == SC_CLOSE) {
          OnClose();
          return 0;
        }
        break;
      default: break;
    }
    return CPropertySheet::WindowProc(message, wparam, lparam);
  } catch (...) {
    // An exception must not leave a window procedure, so the message ends with 0.
    return 0;
  }
}

// The sheet must therefore be created with new, and no pointer to it may be used once its window
// is destroyed.
void CPropSheet::PostNcDestroy() { delete this; }
