// The tab control's stored form, its copies and its script verbs (see
// tab_control.h).
#include <cstdlib>

#include "common/general_container.h"
#include "platform/framework/afx_exceptions.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/tab_control/tab_control.h"
#include "ui/controls/tab_control/tab_pages.h"

namespace {

// Stores, loads and copies a tab control's settings together with its pages, and carries out the
// script verbs that act on its tabs. Loading drops the old names and pages, reads new pairs, then
// reads the settings in the order the storing branch writes them, so both branches must change
// together. The version and build in m_prop decide how far the reading goes; both are compared as
// unsigned numbers. Creating, cloning and serializing pages goes through the table from
// TabPageHooks. Tab names and pages are parallel lists, matched by index.
bool AtLeast(const PROP_CONTROL& p, int build) {
  return uint32_t(p.nFileVersion) >= 51 && uint32_t(p.nBuild) >= uint32_t(build);
}

void ReadColour(CArchive& ar, COLORREF& colour) {
  DWORD value = 0;
  ar >> value;
  colour = value;
}

// The values of one typed group that this control knows, in order; the
// surplus is skipped.
template <class T>
void ReadGroup(CArchive& ar, int kind, std::initializer_list<T*> fields) {
  int count = 0;
  ar >> count;
  int i = 0;
  for (T* field : fields) {
    // A group stored with fewer values than are known here leaves the remaining fields as they
    // were. With a count of 1 for the two disabled colours, only clrBackDisabled is read.
    if (i >= count) break;
    ar >> *field;
    ++i;
  }
  // i is now the number of values consumed: a stored count of 3 with one known field leaves two to
  // skip, so the next group starts at its own count.
  SkipArchiveValues(ar, i, count, kind);
}

}  // namespace

void CTabControl::Serialize(CArchive& ar) {
  CControlText::Serialize(ar);
  PROP_TABCONTROL& t = m_tab;
  tab_page_hooks& hooks = TabPageHooks();
  if (ar.IsStoring()) {
    const int count = GetTabCount();
    ar << count;
    for (int i = 0; i < count; ++i) {
      ar << t.arrTabNames[i];
      CControlDocument* page = GetPage(i);
      if (!page || !hooks.serialize_page) AfxThrowArchiveException(CArchiveException::genericException);
      hooks.serialize_page(page, ar);
    }
    ar << t.bFixedWidthTabs << t.bFourButtons << t.bAutoHideButtons << t.bButtonsAfter << t.nAlignment
       << t.nTabHeight;
    ar << DWORD(t.clrBackSelected) << DWORD(t.clrBack) << DWORD(t.clrTextSelected) << DWORD(t.clrText);
    ar << t.bDefaultTabColours << DWORD(t.clrNonTabArea);
    // The leading number in this and the following groups is the value count that ReadGroup
    // expects.
    ar << 1 << t.strDisabledMessage;
    ar << 1 << t.nStartupTab;
    ar << 1 << t.bDefaultDisabledFill;
    // Empty groups still write their zero count, because the reader takes the groups by position,
    // here kinds 3 and 4.
    ar << 0 << 0;
    ar << 1 << DWORD(t.clrDisabledFill);
    ar << 0;
    ar << 2 << DWORD(t.clrBackDisabled) << DWORD(t.clrTextDisabled);
    return;
  }
  // Pages of an earlier read go first.
  DeleteStoredPages();
  t.arrTabNames.RemoveAll();
  m_bPagesHeld = true;
  int count = 0;
  ar >> count;
  if (count < 0 || !hooks.new_page || !hooks.serialize_page) AfxThrowArchiveException(CArchiveException::badIndex);
  for (int i = 0; i < count; ++i) {
    CString name;
    ar >> name;
    CControlDocument* page = hooks.new_page();
    try {
      hooks.serialize_page(page, ar);
    } catch (...) {
      // The page is not in arrPages yet, so nothing else would free it when its reading fails.
      delete page;
      throw;
    }
    t.arrTabNames.Add(name);
    t.arrPages.Add(page);
  }
  const PROP_CONTROL& p = m_prop;
  // Build 217 ends here with names and pages only, and the settings keep their present values;
  // build 218 reads on.
  if (!AtLeast(p, 218)) return;
  ar >> t.bFixedWidthTabs >> t.bFourButtons >> t.bAutoHideButtons >> t.bButtonsAfter >> t.nAlignment >> t.nTabHeight;
  if (t.nTabHeight <= 10) t.nTabHeight = 10;
  ReadColour(ar, t.clrBackSelected);
  ReadColour(ar, t.clrBack);
  ReadColour(ar, t.clrTextSelected);
  ReadColour(ar, t.clrText);
  if (AtLeast(p, 219)) ar >> t.bDefaultTabColours;
  // Each later field has its own threshold: build 300 has bDefaultTabColours but not this colour.
  if (AtLeast(p, 319)) ReadColour(ar, t.clrNonTabArea);
  if (AtLeast(p, 332)) {
    ReadGroup<CString>(ar, 0, {&t.strDisabledMessage});
    ReadGroup<int>(ar, 1, {&t.nStartupTab});
    ReadGroup<int>(ar, 2, {&t.bDefaultDisabledFill});
    ReadGroup<int>(ar, 3, {});
    ReadGroup<int>(ar, 4, {});
    // The value is read straight into the colour's storage, so COLORREF must stay the same size as
    // DWORD.
    ReadGroup<DWORD>(ar, 5, {reinterpret_cast<DWORD*>(&t.clrDisabledFill)});
    ReadGroup<int>(ar, 6, {});
  }
  if (AtLeast(p, 440)) ReadGroup<DWORD>(ar, 7, {reinterpret_cast<DWORD*>(&t.clrBackDisabled),
                                                reinterpret_cast<DWORD*>(&t.clrTextDisabled)});
}

void CTabControl::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  auto* copy = dynamic_cast<CTabControl*>(target);
  if (!copy) {
    CControlText::CopyProperties(target, offset, dx, dy);
    return;
  }
  try {
    // Every field but the two lists; the copy's pages are clones, made
    // into frames when its window is created.
    copy->DeleteStoredPages();
    copy->m_tab.arrTabNames.RemoveAll();
    PROP_TABCONTROL& t = copy->m_tab;
    const PROP_TABCONTROL& s = m_tab;
    t.bFixedWidthTabs = s.bFixedWidthTabs;
    t.bFourButtons = s.bFourButtons;
    t.bAutoHideButtons = s.bAutoHideButtons;
    t.bButtonsAfter = s.bButtonsAfter;
    t.bDefaultTabColours = s.bDefaultTabColours;
    t.nAlignment = s.nAlignment;
    t.nTabHeight = s.nTabHeight;
    t.clrBackSelected = s.clrBackSelected;
    t.clrBack = s.clrBack;
    t.clrTextSelected = s.clrTextSelected;
    t.clrText = s.clrText;
    t.clrNonTabArea = s.clrNonTabArea;
    t.clrBackDisabled = s.clrBackDisabled;
    t.clrTextDisabled = s.clrTextDisabled;
    t.strDisabledMessage = s.strDisabledMessage;
    t.clrDisabledFill = s.clrDisabledFill;
    t.bDefaultDisabledFill = s.bDefaultDisabledFill;
    t.nStartupTab = s.nStartupTab;
    copy->m_bPagesHeld = true;
    tab_page_hooks& hooks = TabPageHooks();
    for (int i = 0; i < GetTabCount(); ++i) {
      CControlDocument* page = GetPage(i);
      CControlDocument* clone = page && hooks.clone_page ? hooks.clone_page(page) : nullptr;
      // A page that is missing or gives no clone is replaced by a new one. Without that hook a
      // null is added, which still keeps names and pages aligned.
      if (!clone && hooks.new_page) clone = hooks.new_page();
      t.arrTabNames.Add(m_tab.arrTabNames[i]);
      t.arrPages.Add(clone);
    }
    CControlText::CopyProperties(target, offset, dx, dy);
  } catch (...) {
    ReportFailure(3);
  }
}

int CTabControl::SetControlProperty(GENERALCONTAINER* container) {
  // pData points to the verb and pName to its optional argument, both as CString.
  if (!container || !container->pData) return CControlText::SetControlProperty(container);
  const CString verb = *static_cast<CString*>(container->pData);
  const CString arg = container->pName ? *static_cast<CString*>(container->pName) : CString();
  auto is = [&](const char16_t* name) { return verb.CompareNoCase(name) == 0; };
  try {
    if (is(u"SetDisabledMessage")) {
      m_tab.strDisabledMessage = arg;
      RedrawStripAndArea();
      return 1;
    }
    if (is(u"EnableTab") || is(u"DisableTab") || is(u"SelectTab")) {
      const int index = std::atoi(arg.ToUtf8().c_str());
      // Tab indexes start at 0, and atoi turns text without a leading number into 0, the first
      // tab.
      if (!m_pStrip || index < 0 || index >= GetTabCount()) return 0;
      if (is(u"SelectTab")) {
        m_pStrip->SetCurSel(index);
        // Runs the same handler as a selection change in the strip, once the strip holds the new
        // index.
        OnTabSelChange();
      } else {
        const BOOL disable = is(u"DisableTab");
        tab_page_hooks& hooks = TabPageHooks();
        // The state is kept in the page's settings as well as in the strip item; without a page
        // only the strip changes.
        if (CControlDocument* page = GetPage(index); page && hooks.settings) hooks.settings(page)->fTabDisabled = disable;
        if (disable) m_pStrip->DisableItem(index);
        else m_pStrip->EnableItem(index);
      }
      RedrawStripAndArea();
      return 1;
    }
  } catch (...) {
    CString text;
    text.Format(u"Error : CTabControl::SetControlProperty :- %s", verb.GetString());
    ControlServices().MessageBox(text, u"", MB_OK);
  }
  // Reached by verbs not handled above, and also after an exception has been reported.
  return CControlText::SetControlProperty(container);
}
