// Command targets: the message-map search, command dispatch and CCmdUI.
#include "platform/framework/afx_cmdtarget.h"

#include "platform/framework/afx_menu.h"
#include "platform/framework/afx_wnd.h"

// Looks a command up in the message maps, from the most derived class to its base, and calls the
// handler through the member type that its signature names. CCmdUI::DoUpdate sends itself along
// the same route as an update request, so that a handler can set the state of a menu item or
// control. The walk ends at the map given here, which has an end entry alone and no base function.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT nMessage, UINT nCode, UINT nID) {
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    // A derived class's table is searched before its base's, so its entry hides a base entry for
    // the same command; within one table the first match wins.
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e)
      if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // WM_NOTIFY codes come as MAKELONG(code, WM_NOTIFY).
  UINT message = WM_COMMAND;
  UINT code = UINT(nCode);
  if (nCode != CN_UPDATE_COMMAND_UI && (UINT(nCode) >> 16) == WM_NOTIFY) {
    message = WM_NOTIFY;
    code = UINT(WORD(nCode));
    // NM_CLICK, -2, arrives as 0x004EFFFE. Its low word 0xFFFE is widened to 0xFFFFFFFE, the value
    // UINT(code) put in the map; without this step it would match no entry.
    if (code & 0x8000) code |= 0xFFFF0000u;  // NM_ codes are negative
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, code, nID);
  if (!e) return FALSE;
  // A caller that passes a handler record only learns who would handle the command; nothing runs.
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = this;
    pHandlerInfo->pmf = e->pfn;
    return TRUE;
  }
  switch (e->nSig) {
    case AfxSig_cmd_v:
      (this->*e->pfn)();
      return TRUE;
    case AfxSig_cmd_range:
      (this->*afx_handler<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
      return TRUE;
    case AfxSig_cmd_ui:
    case AfxSig_cmd_ui_range: {
      auto* ui = static_cast<CCmdUI*>(pExtra);
      if (!ui) return FALSE;
      // Cleared first, so a handler counts as having answered unless it calls ContinueRouting; the
      // result is then FALSE and the caller may try another target.
      ui->m_bContinueRouting = FALSE;
      (this->*afx_handler<void (CCmdTarget::*)(CCmdUI*)>(e->pfn))(ui);
      return !ui->m_bContinueRouting;
    }
    case AfxSig_notify: {
      auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
      if (!notify) return FALSE;
      (this->*afx_handler<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(notify->pNMHDR, notify->pResult);
      return TRUE;
    }
    case AfxSig_notify_ex: {
      auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
      if (!notify) return FALSE;
      return (this->*afx_handler<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, notify->pNMHDR,
                                                                                       notify->pResult);
    }
    default:
      return FALSE;
  }
}

void CCmdUI::Enable(BOOL on) {
  if (m_hMenu) {
    EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther) {
    m_pOther->EnableWindow(on);
  }
  // Tells DoUpdate that a handler has decided the state, so its own default must not override it.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_hMenu) {
    CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther) {
    m_pOther->SendMessage(BM_SETCHECK, WPARAM(check), 0);
  }
}

void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(const char16_t* text) {
  if (m_hMenu) {
    // ModifyMenuW replaces the item's flags along with its text, so the grayed, disabled and
    // checked bits are read first and passed back in.
    const UINT state = GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION);
    ModifyMenuW(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID,
                text);
  } else if (m_pOther) {
    m_pOther->SetWindowText(text);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disable_if_no_handler) {
  if (m_nID == 0 || !target) return TRUE;
  m_bEnableChanged = FALSE;
  const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // A handler may call Enable and then ContinueRouting. That returns FALSE here, yet its choice
  // stands because m_bEnableChanged is set.
  if (!handled && disable_if_no_handler && !m_bEnableChanged) {
    // Without an update handler a command is enabled when it has a handler.
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}
