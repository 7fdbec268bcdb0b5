/*
 * Runs a combo box whose contents come from one of three sources: the model's views, the elements
 * of a subscript, or a fixed list of entries with numbers. FillList loads the combo, OnSelEndOk
 * carries the user's choice to the model, and UpdateOthers brings the model's present state back
 * into the control. Read-only, the window is a plain one without a combo behind it, so the combo
 * operations check HasList and the entry is painted from nShownItem. A separate child window shows
 * the no-selection text; it is made when first needed and deleted before the control's window is
 * rebuilt.
 */
#include "ui/controls/drop_list/drop_list.h"

#include <cstdio>
#include <cstdlib>

#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/metrics.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_view.h"
#include "ui/controls/drop_list/list_support.h"
#include "ui/controls/drop_list/no_selection_text.h"
#include "ui/controls/model_view/model_view.h"
#include "ui/controls/run_data.h"
#include "ui/controls/string_table.h"
#include "ui/controls/text_macros.h"

// VERSIONABLE_SCHEMA hands the stored schema number to Serialize instead of having the archive
// reject files written with another number.
IMPLEMENT_SERIAL(CDropList, CControlText, VERSIONABLE_SCHEMA | 20)

CDropList::CDropList() { ResetDefaults(); }

CDropList::~CDropList() {
  DeleteNoSelectionText();
  m_list.ClearItems();
}

// The base goes first, since the lines after it replace some of what it sets, such as the fill
// colour.
void CDropList::ResetDefaults() {
  CControlText::ResetDefaults();
  m_list = PROP_DROPLIST();
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(m_list.fontNoSelection.lf), &m_list.fontNoSelection.lf, 0);
  // The general record points into this object, so the pointer is good only as long as the control
  // lives.
  m_prop.pTypeData = &m_list;
  m_fill[0].clrFill = RGB(255, 255, 255);
  nShownItem = -1;
  ReadUpdateOthersDefault(u"droplist", 1);
}

void CDropList::PlaceAt(CPoint point) {
  nLeft = point.x;
  nTop = point.y;
  nWidth = 60;
  nHeight = 60;
  m_prop.dwStyle |= WS_VSCROLL | CBS_DROPDOWNLIST;
  ApplyPlacementDefaults(u"droplist", true, true);
}

// Both the writing of a choice and the reading of the value to show go through here, so they use
// the same variable. An empty game parameter falls back to the ordinary one.
CString CDropList::ActiveParameter() {
  if (ControlServices().GetEngineStatus() == 5 && !m_list.strGameParameter.IsEmpty()) return m_list.strGameParameter;
  return m_list.strParameter;
}

// A read-only control has a window but no combo box, so a window handle alone is not enough for
// sending CB_ messages.
bool CDropList::HasList() { return GetSafeHwnd() && !m_list.bReadOnly; }
int CDropList::AddText(const CString& text) {
  return HasList() ? static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()))) : -1;
}
// The -1 for no list window equals CB_ERR, so callers treat a missing window and an empty
// selection alike.
int CDropList::CurrentSelection() { return HasList() ? static_cast<int>(SendMessage(CB_GETCURSEL, 0, 0)) : -1; }
int CDropList::SelectIndex(int index) { return HasList() ? static_cast<int>(SendMessage(CB_SETCURSEL, index, 0)) : -1; }
int CDropList::ResetList() { return HasList() ? static_cast<int>(SendMessage(CB_RESETCONTENT, 0, 0)) : -1; }

// Returns a member that is rebuilt on each call, so the caller must not delete it, and its
// contents change with the next call. The texts are the stored names, not what ListEntryText makes
// of them.
CStringArray* CDropList::GetItemTexts() {
  m_itemTexts.RemoveAll();
  for (INT_PTR i = 0; i < m_list.arrItems.GetSize(); ++i) m_itemTexts.Add(m_list.arrItems[i]->strName);
  return &m_itemTexts;
}

// --- filling and choosing

void CDropList::FillList() {
  // Emptying first keeps a refill from doubling the entries; it also drops the selection.
  ResetList();
  control_services& s = ControlServices();
  if (m_list.bSelectView) {
    CStringArray views;
    s.EngineOperation(17, &views);
    for (INT_PTR i = 0; i < views.GetSize(); ++i) AddText(views[i]);
    if (!views.IsEmpty()) {
      CControlDocument* doc = GetDocument();
      // Without a document or a matching view control, current stays 0 and the first view is
      // selected.
      CControl* view = doc ? doc->FindControlOnAnyScreen(m_list.nModelViewId, CTL_MODELVIEW) : nullptr;
      int current = 0;
      if (view) {
        GENERALCONTAINER q;
        float number = 0;
        CString name(u"GetView");
        q.pData = &name;
        q.pList = &number;
        if (view->GetControlProperty(&q)) current = static_cast<int>(number);
      }
      // The view control counts from 1 and the combo from 0: an answer of 3 selects index 2, and 0
      // selects index 0.
      SelectIndex(current >= 1 ? current - 1 : 0);
    }
  } else if (m_list.bSelectSubscript) {
    // The text is expanded from a copy, so the stored subscript keeps its unexpanded form for the
    // next refill.
    CString name = m_list.strSubscript;
    CString expanded;
    ProcessControlText(&expanded, &name, FALSE, nullptr);
    CStringArray lines;
    MappedSubscriptElements(expanded, m_list.bAllCombinations, &lines);
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) AddText(lines[i]);
    // Selection is by text, so it can only follow once the lines are in the combo.
    ShowSubscriptSelection(expanded);
  } else {
    // OnSelEndOk and UpdateOthers use a combo index directly as an index into arrItems, so every
    // entry is added, in array order. No entry is selected here; UpdateOthers does that from the
    // variable's value.
    for (INT_PTR i = 0; i < m_list.arrItems.GetSize(); ++i) AddText(ListEntryText(this, m_list.arrItems[i]->strName));
  }
  if (!HasList()) return;
  // The drop-down part as wide as its widest text.
  HDC dc = ::GetDC(m_hWnd);
  int widest = 0;
  const int count = static_cast<int>(SendMessage(CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(SendMessage(CB_GETLBTEXTLEN, i, 0));
    if (length <= 0) continue;
    // CB_GETLBTEXT also writes the closing null, which CB_GETLBTEXTLEN does not count.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendMessage(CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), length, &size);
    if (size.cx > widest) widest = size.cx;
  }
  ::ReleaseDC(m_hWnd, dc);
  // With a widest text of 120, edges of 2 and a scroll bar of 17, this gives 120 + 4 + 17 = 141.
  const int width = widest + 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CXVSCROLL);
  const int current = static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH, 0, 0));
  // The larger width wins, so a refill with shorter texts does not narrow the drop-down part: 141
  // against a current 200 stays 200.
  SendMessage(CB_SETDROPPEDWIDTH, width > current ? width : current, 0);
}

// The notifications call the base's UpdateOthers by name. This class's own version returns early
// for view and subscript lists, so the other controls would not hear of the choice through it.
void CDropList::OnSelEndOk() {
  const int n = CurrentSelection();
  control_services& s = ControlServices();
  if (m_list.bSelectView) {
    // Others are told only when the view was really switched.
    if (GetParent() && ChooseListView(this, n, m_list.nModelViewId)) CControlText::UpdateOthers(NOTIFY_VALUE_CHANGED);
  } else if (m_list.bSelectSubscript) {
    CString name = m_list.strSubscript;
    CString expanded;
    ProcessControlText(&expanded, &name, FALSE, nullptr);
    if (m_list.bAllCombinations) {
      CString selected;
      if (n >= 0) {
        const int length = static_cast<int>(SendMessage(CB_GETLBTEXTLEN, n, 0));
        std::u16string text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
        if (length > 0) SendMessage(CB_GETLBTEXT, n, reinterpret_cast<LPARAM>(text.data()));
        // Combinations are passed on by their shown text; without a selection that text is empty.
        selected = CString(text.c_str());
      }
      if (ChooseSubscriptCombination(expanded, selected)) CControlText::UpdateOthers(NOTIFY_VALUE_CHANGED);
    } else {
      CStringArray elements;
      SubscriptSelectorElements(expanded, FALSE, &elements);
      // The combo shows mapped texts, so the element itself is looked up again by its index. The
      // range check covers a missing selection and an element list that has become shorter.
      if (n >= 0 && n < elements.GetSize()) {
        CString text;
        // Subscript Region and element North give SPECIAL>SUBSCRIPT|Region|North.
        text.Format(u"SPECIAL>SUBSCRIPT|%s|%s", m_list.strSubscript.GetString(), elements[n].GetString());
        s.CommandProc(7, 0, const_cast<char16_t*>(text.GetString()));
        CControlText::UpdateOthers(NOTIFY_VALUE_CHANGED);
      }
    }
  } else if (n >= 0 && n < m_list.arrItems.GetSize()) {
    SetModelValue(this, ActiveParameter(), m_list.arrItems[n]->fValue, FALSE);
    CControlText::UpdateOthers(NOTIFY_VALUE_CHANGED);
  }
  // The script runs after the model has the new choice, and also when no choice was passed on.
  RunControlScript(this, CString());
}

// The engine's current element of the range, when the list holds it.
void CDropList::ShowSubscriptSelection(const CString& range) {
  const CString first = SubscriptSelection(range);
  // Without a current element the combo keeps the selection it has.
  if (first.IsEmpty() || !HasList()) return;
  // The list was filled with mapped texts, so the engine's name must be mapped before it can be
  // found there.
  CString mapped = first;
  MapSubscriptTextWithActions(first, &mapped);
  SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(mapped.GetString()));
}

// View lists have nothing to follow here, and subscript lists only reselect their element; both
// return before the base is called. A value list looks up the variable's number among its entries
// and shows the match or the no-selection text.
int CDropList::UpdateOthers(int code) {
  if (m_list.bSelectView) return 1;
  if (m_list.bSelectSubscript) {
    CString name = m_list.strSubscript;
    CString expanded;
    ProcessControlText(&expanded, &name, FALSE, nullptr);
    ShowSubscriptSelection(expanded);
    return 1;
  }
  // Starting from CONTROL_NA lets an unreadable value be recognised afterwards; the selection then
  // stays as it was.
  float v = CONTROL_NA;
  GetValueWithReferences(ActiveParameter(), &v);
  if (v == CONTROL_NA) {
    if (GetSafeHwnd()) RedrawControl(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return CControlText::UpdateOthers(code);
  }
  const INT_PTR found = FindListEntry(m_list, v);
  if (found < 0) {
    SelectIndex(-1);
    nShownItem = -1;
    ShowNoSelectionText(true);
    if (GetSafeHwnd()) RedrawControl(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  } else {
    // Drawn again only when what it shows changed: a run refreshes every
    // control at every step, and most show a value the run leaves alone.
    const CString before = m_prop.strWindowText;
    // Visibility has to be read before the no-selection text is hidden below, since its going is
    // itself a reason to draw again.
    bool changed = m_pNoSelection && m_pNoSelection->GetSafeHwnd() && m_pNoSelection->IsWindowVisible();
    if (m_list.bReadOnly) {
      m_prop.strWindowText = ListEntryText(this, m_list.arrItems[found]->strName);
      if (GetSafeHwnd()) SetWindowText(m_prop.strWindowText);
      // Either a different entry or, further down, a different text for the same entry counts as a
      // change.
      changed = changed || nShownItem != static_cast<int>(found);
      nShownItem = static_cast<int>(found);
    } else if (CurrentSelection() != found) {
      SelectIndex(static_cast<int>(found));
      changed = true;
    }
    ShowNoSelectionText(false);
    changed = changed || before != m_prop.strWindowText;
    if (changed && !(m_prop.dwStyleEx & WS_EX_TRANSPARENT)) {
      if (GetSafeHwnd()) RedrawControl(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    } else if (changed) {
      // A transparent control shows its parent's picture behind it, so the parent has to repaint
      // that area too.
      RedrawParentArea(nullptr);
    }
  }
  return CControlText::UpdateOthers(code);
}

// --- the no-selection text

bool CDropList::ApplyNoSelectionSettings() {
  if (!m_pNoSelection || !m_pNoSelection->GetSafeHwnd() || !GetSafeHwnd()) return false;
  CRect item(0, 0, nWidth, nHeight);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // In a combo box the text covers only the item part, leaving the drop button free; otherwise it
  // covers the whole control.
  if (HasList() && GetComboBoxInfo(m_hWnd, &info)) item = CRect(info.rcItem);
  const CString kept = m_prop.strWindowText;
  // GetDisplayText takes no text of its own, so the no-selection text stands in the window text
  // for the call and the real one is put back at once.
  m_prop.strWindowText = m_list.strNoSelectionText;
  const CString shown = GetDisplayText(2);
  m_prop.strWindowText = kept;
  const PROP_DROPLIST& r = m_list;
  if (r.bOverrideAppearance) {
    // Even with its own appearance, the text uses the control's font when the no-selection font is
    // marked as default.
    PROP_FONT font = r.fontNoSelection.bDefaultFont ? m_font[0] : PROP_FONT{r.fontNoSelection.colour, 0, r.fontNoSelection.lf};
    m_pNoSelection->SetLook(shown, r.clrNoSelectionFill, r.bDefaultFillColour, font);
  } else {
    m_pNoSelection->SetLook(shown, m_fill[0].clrFill, m_fill[0].fDefaultClr, m_font[0]);
  }
  m_pNoSelection->MoveWindow(item.left, item.top + 1, item.Width(), item.Height(), TRUE);
  return true;
}

// Hiding never creates the window; showing creates it on demand and applies the settings each
// time, so changed texts, colours and sizes take effect at the next showing.
void CDropList::ShowNoSelectionText(bool show) {
  if (!show) {
    if (m_pNoSelection && m_pNoSelection->GetSafeHwnd()) m_pNoSelection->ShowWindow(SW_HIDE);
    return;
  }
  if (!GetSafeHwnd()) return;
  if (!m_pNoSelection || !m_pNoSelection->GetSafeHwnd()) {
    // An object can be left whose window is already gone; it is freed before the pointer is
    // overwritten.
    DeleteNoSelectionText();
    m_pNoSelection = new CNoSelectionText;
    // The 1 x 1 size is provisional: ApplyNoSelectionSettings moves the window into place before
    // it is shown.
    if (!m_pNoSelection->Create(this, CRect(0, 0, 1, 1))) {
      DeleteNoSelectionText();
      return;
    }
  }
  if (!ApplyNoSelectionSettings()) {
    DeleteNoSelectionText();
    return;
  }
  m_pNoSelection->ShowWindow(SW_SHOW);
}

void CDropList::DeleteNoSelectionText() {
  if (!m_pNoSelection) return;
  if (m_pNoSelection->GetSafeHwnd()) m_pNoSelection->DestroyWindow();
  delete m_pNoSelection;
  // Clearing the pointer makes a repeated call harmless and lets ShowNoSelectionText create a new
  // one.
  m_pNoSelection = nullptr;
}

// --- windows

BOOL CDropList::CreateControlWindow(CWnd* parent, const char16_t*) {
  // The plain window takes no entries, so FillList is left out.
  if (m_list.bReadOnly) return CControlText::CreatePlainWindow(parent, nullptr) == 1 ? TRUE : FALSE;
  if (CControlText::CreateControlWindow(parent, u"COMBOBOX") != 1) return FALSE;
  // Filling needs the window to exist, because AddText does nothing without one.
  FillList();
  return TRUE;
}

void CDropList::RegisterInGroup() {
  CControlText::RegisterInGroup();
  if (GetSafeHwnd()) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Switching read-only changes the kind of window, not just its style bits, so an existing window
// is destroyed and made again, which also refills it. Without a window only the style bits change
// and the next creation uses them.
void CDropList::ApplyStyles(BOOL) {
  if (m_list.bReadOnly) {
    m_prop.dwStyle &= ~static_cast<DWORD>(WS_VSCROLL | CBS_DROPDOWNLIST);
  } else {
    m_prop.dwStyle |= WS_VSCROLL | CBS_DROPDOWNLIST;
  }
  // The parent must be fetched now, as it cannot be asked for once the window is destroyed.
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  DeleteNoSelectionText();
  if (!parent) return;
  DestroyWindow();
  CreateControlWindow(parent, nullptr);
  MarkDocumentModified();
}

void CDropList::ScaleControl(float fx, float fy) {
  CControlText::ScaleControl(fx, fy);
  // This follows the base's scaling, because the text's place is computed from the control's new
  // size.
  if (m_pNoSelection && m_pNoSelection->GetSafeHwnd()) ApplyNoSelectionSettings();
}

void CDropList::PaintReadOnly() {
  const RECT area{0, 0, nWidth, nHeight};
  // The text keeps 3 pixels from the left, right and bottom: in a 60 x 60 control it gets (3, 0)
  // to (57, 57).
  PaintReadOnlyList(this, m_hWnd, m_list, nShownItem, area, RECT{3, 0, nWidth - 3, nHeight - 3}, DT_VCENTER);
}

BOOL CDropList::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // CBN_SELENDOK comes once the user settles on an entry, so moving through the open list does not
  // set the model.
  if (message == WM_COMMAND && HIWORD(wparam) == CBN_SELENDOK) {
    OnSelEndOk();
    return TRUE;
  }
  return CControlText::OnChildNotify(message, wparam, lparam, result);
}

LRESULT CDropList::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KILLFOCUS: {
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      // The window is tested again, since handling the lost focus may have destroyed it.
      if (GetSafeHwnd()) RedrawControl(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return r;
    }
    case WM_PAINT:
      if (m_list.bReadOnly) {
        ShowNoSelectionText(false);
        PaintReadOnly();
        return 0;
      } else {
        const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
        if (GetSafeHwnd()) {
          const bool none = SendMessage(CB_GETCURSEL, 0, 0) == CB_ERR;
          // The no-selection text is touched only when its visibility disagrees with the
          // selection. Moving and showing it at every paint could bring on further painting.
          if (none != (m_pNoSelection && m_pNoSelection->GetSafeHwnd() && m_pNoSelection->IsWindowVisible()))
            ShowNoSelectionText(none);
        }
        return r;
      }
    default: break;
  }
  return CControlText::WindowProc(message, wparam, lparam);
}

// --- verbs and queries

int CDropList::ListFolder(const CString& folder, const CString& pattern) {
  // Only the project's and the model's folders are listed, and the
  // current folder stays as it is.
  const std::string native = ListableFolder(folder);
  const CString file_part = ListingPattern(pattern);
  // An empty result from either helper means that the folder or pattern is not accepted, and
  // nothing is changed.
  if (native.empty() || file_part.IsEmpty()) return 0;
  const CString full = CString::FromUtf8(native) + u"/" + file_part;
  if (HasList()) {
    SendMessage(CB_RESETCONTENT, 0, 0);
    // DDL_DIRECTORY adds subfolders to the files; the combo shows them in square brackets.
    SendMessage(CB_DIR, DDL_DIRECTORY, reinterpret_cast<LPARAM>(full.GetString()));
    const int count = static_cast<int>(SendMessage(CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      const int length = static_cast<int>(SendMessage(CB_GETLBTEXTLEN, i, 0));
      std::u16string text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
      if (length > 0) SendMessage(CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      // Each name becomes an entry whose number is its place in the combo: the third gets 2.
      m_list.AddItem(static_cast<float>(i), CString(text.c_str()), NewEntryFont(this));
    }
  }
  // The 1 means the folder and pattern were accepted; it is also returned without a list window.
  return 1;
}

// The verb is in pData and its arguments in pName and pList, all read as CString; a missing
// argument counts as empty. Verbs compare without regard to case, and those not handled here go to
// the base.
int CDropList::SetControlProperty(GENERALCONTAINER* container) {
  if (!container || !container->pData) return CControlText::SetControlProperty(container);
  const CString& verb = *static_cast<CString*>(container->pData);
  const CString a1 = container->pName ? *static_cast<CString*>(container->pName) : CString();
  const CString a2 = container->pList ? *static_cast<CString*>(container->pList) : CString();
  auto is = [&](const char16_t* name) { return verb.CompareNoCase(name) == 0; };
  auto starts = [&](const char16_t* name, int n) { return verb.GetLength() >= n && verb.Left(n).CompareNoCase(name) == 0; };
  if (is(u"ResetContent")) {
    m_list.ClearItems();
    ResetList();
    // Clearing the entries does not empty view and subscript lists, which are filled again from
    // the model.
    FillList();
    MarkDocumentModified();
    return 1;
  }
  if (is(u"RefreshList")) {
    FillList();
    return 1;
  }
  if (is(u"MoveString")) {
    if (!m_list.MoveItem(std::atoi(a1.ToUtf8().c_str()), std::atoi(a2.ToUtf8().c_str()))) return 0;
    FillList();
    MarkDocumentModified();
    return 1;
  }
  if (is(u"RemoveString")) {
    const INT_PTR i = m_list.FindName(a1);
    if (i < 0) return 0;
    m_list.RemoveItem(i);
    FillList();
    MarkDocumentModified();
    return 1;
  }
  if (starts(u"AddString", 9)) {
    // Names are unique in the list: adding one that is there already changes nothing and returns
    // 0.
    if (m_list.FindName(a1) >= 0) return 0;
    m_list.AddItem(static_cast<float>(std::atof(a2.ToUtf8().c_str())), a1, NewEntryFont(this));
    MarkDocumentModified();
    // A longer verb that begins with AddString stores the entry without refilling the combo, so
    // after several of them one RefreshList shows them all.
    if (is(u"AddString")) FillList();
    return 1;
  }
  if (is(u"SelectStringByIndex")) {
    const int index = std::atoi(a1.ToUtf8().c_str());
    // The selecting verbs change only the combo: they set no model value and tell no other
    // control.
    if (GetSafeHwnd() && index < SendMessage(CB_GETCOUNT, 0, 0)) return static_cast<int>(SendMessage(CB_SETCURSEL, index, 0));
    return 0;
  }
  if (is(u"SelectStringByValue")) {
    const float wanted = static_cast<float>(std::atoi(a1.ToUtf8().c_str()));
    for (INT_PTR i = 0; i < m_list.arrItems.GetSize(); ++i)
      if (m_list.arrItems[i]->fValue == wanted) {
        if (GetSafeHwnd()) SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return 1;
      }
    // When no entry has the number, the old selection is cleared rather than kept.
    if (GetSafeHwnd()) SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return 0;
  }
  if (is(u"SelectString")) {
    if (a1.IsEmpty()) return 0;
    CString source = a1, expanded;
    ProcessControlText(&expanded, &source, FALSE, nullptr);
    if (!GetSafeHwnd()) return 0;
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(expanded.GetString())));
  }
  if (is(u"UpdateList")) {
    // Unlike RefreshList, this verb also marks the document as modified.
    MarkDocumentModified();
    FillList();
    return 1;
  }
  if (starts(u"DirList", 7)) return ListFolder(a1, a2);
  return CControlText::SetControlProperty(container);
}

// Here pData holds the name, pList points to a float and pName to a CString. Numbers are answered
// first, with a return of 1; a text answer is written through pName and returns 0.
BOOL CDropList::GetControlProperty(GENERALCONTAINER* container) {
  if (!container || !container->pData) return CControlText::GetControlProperty(container);
  const CString& name = *static_cast<CString*>(container->pData);
  auto is = [&](const char16_t* n) { return name.CompareNoCase(n) == 0; };
  auto* number = static_cast<float*>(container->pList);
  auto* text = static_cast<CString*>(container->pName);
  if (AnswerListQuery(m_list, name, CurrentSelection(), ActiveParameter(), number)) return 1;
  if (is(u"SelectedString") || is(u"GetSelectedString")) {
    if (text && GetSafeHwnd()) GetWindowText(*text);
    return 0;
  }
  const int colon = name.Find(u':');
  if (colon > 0 && (name.Left(colon).CompareNoCase(u"GetString") == 0 || name.Left(colon).CompareNoCase(u"String") == 0)) {
    int n = 0;
    if (std::sscanf(name.Mid(colon + 1).ToUtf8().c_str(), "%d", &n) == 1 && text) {
      // GetString:2 gives the third entry's name. In a list of three, GetString:5 gives an empty
      // text and GetString:-1 the first name.
      if (n >= m_list.arrItems.GetSize()) {
        text->Empty();
      } else if (!m_list.arrItems.IsEmpty()) {
        *text = m_list.arrItems[n < 0 ? 0 : n]->strName;
      }
    }
    return 0;
  }
  if (is(u"ControlType") || is(u"GetControlType")) {
    if (text) *text = u"DropList";
    return 0;
  }
  return CControl::GetControlProperty(container);
}

void CDropList::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  // A target of another type gets only what the base copies.
  if (auto* t = dynamic_cast<CDropList*>(target)) {
    // The part shared with other lists is assigned as a whole through its base type. Fields that
    // belong to PROP_DROPLIST alone are not covered by that and need a line each.
    static_cast<PROP_LIST&>(t->m_list) = m_list;
    t->m_list.strNoSelectionText = m_list.strNoSelectionText;
    t->m_list.bOverrideAppearance = m_list.bOverrideAppearance;
    t->m_list.bDefaultFillColour = m_list.bDefaultFillColour;
    t->m_list.clrNoSelectionFill = m_list.clrNoSelectionFill;
  }
  CControlText::CopyProperties(target, offset, dx, dy);
}
