/*
 * Fills a Win32 list box from one of four sources, turns the user's pick into an action on that
 * source, and follows the model when it changes. Flags in m_list choose the source: FillList and
 * OnSelChange test for views, then subscript elements, then workbench parameters, and otherwise
 * use the stored entries. UpdateOthers works the other way, from the engine's state to the
 * selected lines. A read-only list has a plain window instead of a list box, so HasList guards the
 * list messages and PaintReadOnly draws the entry kept in nShownItem. Lines must be filled before
 * UpdateOthers can select among them.
 */
#include "ui/controls/list_box/list_box.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win32/controls.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/drop_list/list_support.h"
#include "ui/controls/model_view/model_view.h"
#include "ui/controls/run_data.h"
#include "ui/controls/string_table.h"
#include "ui/controls/text_macros.h"

IMPLEMENT_SERIAL(CDelvoListBox, CControlText, VERSIONABLE_SCHEMA | 20)

CDelvoListBox::CDelvoListBox() { ResetDefaults(); }

// The reset comes first, or it would undo the position, size and styles set after it.
CDelvoListBox::CDelvoListBox(CPoint point) {
  ResetDefaults();
  nLeft = point.x;
  nTop = point.y;
  nWidth = 90;
  nHeight = 60;
  m_prop.dwStyle |= WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT |
                    LBS_MULTIPLESEL;
  ApplyPlacementDefaults(u"listbox", true, true);
}

CDelvoListBox::~CDelvoListBox() { m_list.ClearItems(); }

void CDelvoListBox::ResetDefaults() {
  CControlText::ResetDefaults();
  m_list = PROP_DROPLIST();
  // The base class reaches the list record through this pointer. It points into this object, so
  // each control has to set its own.
  m_prop.pTypeData = &m_list;
  m_fill[0].clrFill = RGB(255, 255, 255);
  // No entry is shown yet, so the first match in a read-only list counts as a change and is drawn.
  nShownItem = -1;
  ReadUpdateOthersDefault(u"listbox", 1);
}

// Worked out at each use and not stored, because the engine's status can change between two calls.
// An empty game parameter falls back to the ordinary one.
CString CDelvoListBox::ActiveParameter() {
  if (ControlServices().GetEngineStatus() == 5 && !m_list.strGameParameter.IsEmpty()) return m_list.strGameParameter;
  return m_list.strParameter;
}

// Expands a copy, so the record keeps the text as the user wrote it and a later call can give
// another result.
CString CDelvoListBox::ExpandedSubscript() {
  CString source = m_list.strSubscript, out;
  ProcessControlText(&out, &source, FALSE, nullptr);
  return out;
}

// The returned array is a member rebuilt by each call: a caller must not delete it, and its
// contents change at the next call. It holds the stored entries, not the lines a selector shows.
CStringArray* CDelvoListBox::GetItemTexts() {
  m_itemTexts.RemoveAll();
  for (INT_PTR i = 0; i < m_list.arrItems.GetSize(); ++i) m_itemTexts.Add(m_list.arrItems[i]->strName);
  return &m_itemTexts;
}

CString CDelvoListBox::LineText(int index) {
  // LB_GETTEXTLEN gives -1 for a line that does not exist, so a bad index and an empty line both
  // come back as an empty string. The buffer has one unit more than the length for the terminator:
  // 4 for a line of 3.
  const int length = static_cast<int>(SendMessage(LB_GETTEXTLEN, index, 0));
  if (length <= 0) return CString();
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessage(LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  return CString(text.c_str());
}

// Rebuilds the lines from the current source. Without a window nothing happens, and a read-only
// list stops at HasList, since its plain window understands no list messages.
void CDelvoListBox::FillList() {
  if (!GetSafeHwnd()) return;
  if (!m_list.bReadOnly) SendMessage(LB_RESETCONTENT, 0, 0);
  if (!HasList()) return;
  auto add = [&](const CString& text) { SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString())); };
  control_services& s = ControlServices();
  if (m_list.bSelectView) {
    CStringArray views;
    s.EngineOperation(17, &views);
    for (INT_PTR i = 0; i < views.GetSize(); ++i) add(views[i]);
  } else if (m_list.bSelectSubscript) {
    const CString name = ExpandedSubscript();
    CStringArray lines;
    MappedSubscriptElements(name, m_list.bAllCombinations, &lines);
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) add(lines[i]);
    const CString first = SubscriptSelection(name);
    if (!first.IsEmpty()) {
      // The lines hold mapped texts, so the engine's selection has to be mapped too before an
      // exact search can find it.
      CString mapped = first;
      MapSubscriptTextWithActions(first, &mapped);
      const LRESULT at = SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(mapped.GetString()));
      if (at >= 0) {
        // LB_SETCURSEL works on single-selection lists only. LB_SETSEL is its counterpart for
        // multiple selection and takes the line in lParam, not wParam.
        if (GetStyle() & LBS_MULTIPLESEL) SendMessage(LB_SETSEL, TRUE, at);
        else SendMessage(LB_SETCURSEL, static_cast<WPARAM>(at), 0);
      }
    }
  } else if (m_list.bSelectToolVar) {
    CStringArray parameters;
    s.CommandProc(103, 5, &parameters);
    for (INT_PTR i = 0; i < parameters.GetSize(); ++i) add(parameters[i]);
  } else {
    // Lines go in with the order of arrItems, and OnSelChange uses a line's index as the entry's
    // index. A sorting style would break that pairing.
    for (INT_PTR i = 0; i < m_list.arrItems.GetSize(); ++i) add(ListEntryText(this, m_list.arrItems[i]->strName));
  }
}

// Acts on the current selection according to the source, then runs the control's script. A
// subscript selector with nothing selected returns -1 before the script; the other paths reach it
// even when no value was set.
int CDelvoListBox::OnSelChange() {
  control_services& s = ControlServices();
  const int current = HasList() ? static_cast<int>(SendMessage(LB_GETCURSEL, 0, 0)) : -1;
  if (m_list.bSelectView) {
    if (GetParent() && ChooseListView(this, current + 1, m_list.nModelViewId)) UpdateOthers(NOTIFY_VALUE_CHANGED);
  } else if (m_list.bSelectSubscript) {
    const int selected = HasList() ? static_cast<int>(SendMessage(LB_GETSELCOUNT, 0, 0)) : 0;
    // In a multiple-selection list LB_GETCURSEL gives the line with the focus, selected or not, so
    // the count of selected lines decides there.
    const bool any = (GetStyle() & LBS_MULTIPLESEL) ? selected > 0 : current >= 0;
    if (!any) return -1;
    const CString name = ExpandedSubscript();
    if (m_list.bAllCombinations) {
      if (ChooseSubscriptCombination(name, LineText(current))) UpdateOthers(NOTIFY_VALUE_CHANGED);
    } else {
      CStringArray elements;
      SubscriptSelectorElements(name, FALSE, &elements);
      if (current >= 0 && current < elements.GetSize()) {
        CString text = u"SPECIAL>SUBSCRIPT|" + name;
        const int lines = static_cast<int>(SendMessage(LB_GETCOUNT, 0, 0));
        for (int i = 0; i < lines && i < elements.GetSize(); ++i)
          if (SendMessage(LB_GETSEL, i, 0) > 0) text += u"|" + elements[i];
        s.CommandProc(7, 0, const_cast<char16_t*>(text.GetString()));
        UpdateOthers(NOTIFY_VALUE_CHANGED);
      }
    }
  } else if (m_list.bSelectToolVar) {
    CString text;
    text.Format(u"SPECIAL>SETWBITEM|%s", LineText(current).GetString());
    if (s.CommandProc(7, 0, const_cast<char16_t*>(text.GetString())) != 0) UpdateOthers(NOTIFY_VALUE_CHANGED);
  } else if (current >= 0 && current < m_list.arrItems.GetSize()) {
    SetModelValue(this, ActiveParameter(), m_list.arrItems[current]->fValue, FALSE);
    UpdateOthers(NOTIFY_VALUE_CHANGED);
  }
  // Runs last, so the script finds the new value or selection already in place.
  RunControlScript(this, CString());
  return 1;
}

// Brings the selection in line with the engine. View and workbench selectors follow nothing here;
// a subscript selector marks the elements now selected; a value list looks up the entry that holds
// its parameter's value and goes on to the base class.
int CDelvoListBox::UpdateOthers(int code) {
  if (m_list.bSelectView || m_list.bSelectToolVar) return 1;
  if (m_list.bSelectSubscript) {
    if (!HasList()) return 1;
    CStringArray selected;
    CString target = ExpandedSubscript();
    // pName passes the subscript in and pData receives its selected elements. Both point at
    // locals, so the container is good for this call only.
    GENERALCONTAINER c;
    c.nCode = 3;
    c.pName = &target;
    c.pData = &selected;
    ControlServices().CommandProc(103, 13, &c);
    const int lines = static_cast<int>(SendMessage(LB_GETCOUNT, 0, 0));
    std::vector<CString> mapped;
    for (INT_PTR i = 0; i < selected.GetSize(); ++i) {
      // Starts as the element itself, so an element the mapping leaves alone is still compared by
      // its own text.
      CString m = selected[i];
      MapSubscriptTextWithActions(selected[i], &m);
      mapped.push_back(m);
    }
    // A list of combinations has a single selection: the first line that matches wins, and without
    // a match the selection stays as it is.
    if (m_list.bAllCombinations) {
      for (int i = 0; i < lines; ++i)
        for (const CString& m : mapped)
          if (LineText(i).CompareNoCase(m) == 0) {
            SendMessage(LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return 1;
          }
      return 1;
    }
    for (int i = 0; i < lines; ++i) {
      bool match = false;
      for (const CString& m : mapped) match = match || LineText(i).CompareNoCase(m) == 0;
      // Sets or clears each line, so elements deselected elsewhere lose their mark: with only B
      // selected, lines A, B, C get FALSE, TRUE, FALSE. LB_SETSEL sends no LBN_SELCHANGE, so this
      // does not lead back into OnSelChange.
      SendMessage(LB_SETSEL, match ? TRUE : FALSE, i);
    }
    return 1;
  }
  // Stays at CONTROL_NA when no value can be had; then no entry is looked up and the list keeps
  // showing what it showed.
  float v = CONTROL_NA;
  GetValueWithReferences(ActiveParameter(), &v);
  const CString before = m_prop.strWindowText;
  // Drawn again only when what it shows changed: a run refreshes every
  // control at every step, and most show a value the run leaves alone.
  bool changed = false;
  const INT_PTR i = v != CONTROL_NA ? FindListEntry(m_list, v) : -1;
  if (i >= 0) {
    if (m_list.bReadOnly) {
      m_prop.strWindowText = ListEntryText(this, m_list.arrItems[i]->strName);
      // The index is compared as well as the text, because painting goes by entry: two entries may
      // have the same text and differ otherwise.
      changed = nShownItem != static_cast<int>(i);
      nShownItem = static_cast<int>(i);
    } else if (HasList()) {
      if (GetStyle() & LBS_MULTIPLESEL) {
        if (SendMessage(LB_GETSEL, i, 0) <= 0) changed = SendMessage(LB_SETSEL, TRUE, i) != LB_ERR;
      } else if (SendMessage(LB_GETCURSEL, 0, 0) != i) {
        changed = SendMessage(LB_SETCURSEL, static_cast<WPARAM>(i), 0) != LB_ERR;
      }
    }
  }
  changed = changed || before != m_prop.strWindowText;
  if (GetSafeHwnd() && changed) {
    // A transparent control has no background of its own, so the parent's area has to be drawn
    // again or the old text would show through.
    if (!(m_prop.dwStyleEx & WS_EX_TRANSPARENT)) {
      RedrawControl(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    } else {
      RedrawParentArea(nullptr);
    }
  }
  return CControlText::UpdateOthers(code);
}

// A list box is filled first and then updated, since UpdateOthers selects among existing lines.
// The read-only form returns before both: it has no lines to fill.
BOOL CDelvoListBox::CreateControlWindow(CWnd* parent, const char16_t*) {
  if (m_list.bReadOnly) return CControlText::CreatePlainWindow(parent, nullptr) == 1 ? TRUE : FALSE;
  if (CControlText::CreateControlWindow(parent, u"LISTBOX") != 1) return FALSE;
  FillList();
  UpdateOthers(100);
  return TRUE;
}

void CDelvoListBox::RegisterInGroup() {
  CControlText::RegisterInGroup();
  // Position and size are ignored because of the flags; the call changes just the stacking order.
  if (GetSafeHwnd()) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Windows does not let a list box switch between single and multiple selection once it exists, so
// the window is made anew. The parent is fetched first, because it cannot be asked for after
// DestroyWindow. Without a window there is nothing to do, and the styles count when one is made.
void CDelvoListBox::RecreateWindow() {
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  if (!parent) return;
  DestroyWindow();
  CreateControlWindow(parent, nullptr);
}

void CDelvoListBox::ApplyStyles(BOOL) {
  m_prop.dwStyle |= WS_CHILD | WS_VISIBLE;
  // Applying the styles always gives a real list box, even where the list was read-only.
  m_list.bReadOnly = 0;
  // Multiple selection is kept for plain subscript selectors. The other kinds act on one current
  // line, so the style is taken away from them, including the one a newly placed list starts with.
  if (m_list.bSelectSubscript == 1 && m_list.bAllCombinations == 0) {
    m_prop.dwStyle |= LBS_MULTIPLESEL;
  } else {
    m_prop.dwStyle &= ~static_cast<DWORD>(LBS_MULTIPLESEL);
  }
  RecreateWindow();
  MarkDocumentModified();
}

void CDelvoListBox::PaintReadOnly() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The text is inset by 3 at the left, right and bottom but not at the top: a client area of 90 x
  // 60 gives a text box from (3, 0) to (87, 57).
  PaintReadOnlyList(this, m_hWnd, m_list, nShownItem, client,
                    RECT{client.left + 3, client.top, client.right - 3, client.bottom - 3}, DT_SINGLELINE | DT_VCENTER);
}

BOOL CDelvoListBox::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wparam) == LBN_SELCHANGE) {
    OnSelChange();
    return TRUE;
  }
  return CControlText::OnChildNotify(message, wparam, lparam, result);
}

LRESULT CDelvoListBox::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONUP: {
      // The base class handles the click first, so the selection is up to date when it is read.
      // The window is checked again because that handling may have destroyed it. A read-only list
      // sends no LBN_SELCHANGE, so a click on it reaches its script this way.
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      if (GetSafeHwnd() && !IsDesignMode()) OnSelChange();
      return r;
    }
    case WM_PAINT:
      if (m_list.bReadOnly) {
        PaintReadOnly();
        return 0;
      }
      break;
    default: break;
  }
  return CControlText::WindowProc(message, wparam, lparam);
}

// --- verbs and queries

int CDelvoListBox::ListFolder(const CString& folder, const CString& pattern) {
  const std::string native = ListableFolder(folder);
  const CString file_part = ListingPattern(pattern);
  if (native.empty() || file_part.IsEmpty()) return 0;
  if (!HasList()) return 1;
  const CString full = CString::FromUtf8(native) + u"/" + file_part;
  SendMessage(LB_RESETCONTENT, 0, 0);
  SendMessage(LB_DIR, DDL_DIRECTORY, reinterpret_cast<LPARAM>(full.GetString()));
  const int count = static_cast<int>(SendMessage(LB_GETCOUNT, 0, 0));
  // LB_DIR decides what is listed and in which order, so the lines are read back from the window.
  // Each entry's value is its line number: the third line gets 2.
  for (int i = 0; i < count; ++i) m_list.AddItem(static_cast<float>(i), LineText(i), NewEntryFont(this));
  return 1;
}

// pData holds the verb, pName and pList its two optional arguments; a missing one counts as an
// empty string. Verbs not known here go to the base class.
int CDelvoListBox::SetControlProperty(GENERALCONTAINER* container) {
  if (!container || !container->pData) return CControlText::SetControlProperty(container);
  const CString& verb = *static_cast<CString*>(container->pData);
  const CString a1 = container->pName ? *static_cast<CString*>(container->pName) : CString();
  const CString a2 = container->pList ? *static_cast<CString*>(container->pList) : CString();
  auto is = [&](const char16_t* name) { return verb.CompareNoCase(name) == 0; };
  // For verbs that change the stored entries. RefreshList calls FillList alone, since it leaves
  // the document unchanged.
  auto refill = [&] {
    FillList();
    MarkDocumentModified();
  };
  if (is(u"ResetContent")) {
    m_list.ClearItems();
    refill();
    return 1;
  }
  if (is(u"RefreshList")) {
    FillList();
    return 1;
  }
  if (is(u"SelectStringByIndex")) {
    // Text that is not a number reads as 0 and so means the first line.
    const int index = std::atoi(a1.ToUtf8().c_str());
    if (!HasList() || index >= SendMessage(LB_GETCOUNT, 0, 0)) return 0;
    return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index), 0));
  }
  if (is(u"SelectString")) {
    if (!HasList()) return -1;
    // Finds the first line that begins with the text, ignoring case: "Hi" selects "High". The
    // result is the line, or -1.
    return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(a1.GetString())));
  }
  if (is(u"AllowMultipleSelection")) {
    m_prop.dwStyle |= LBS_MULTIPLESEL;
    RecreateWindow();
    return 1;
  }
  if (is(u"MoveString")) {
    if (!m_list.MoveItem(std::atoi(a1.ToUtf8().c_str()), std::atoi(a2.ToUtf8().c_str()))) return 0;
    refill();
    return 1;
  }
  if (is(u"RemoveString")) {
    // A stored entry is removed for good. Otherwise a line that begins with the text is deleted
    // from the window alone, and the next FillList may bring it back.
    const INT_PTR i = m_list.FindName(a1);
    if (i >= 0) {
      m_list.RemoveItem(i);
      refill();
      return 1;
    }
    if (!HasList()) return 0;
    const LRESULT line = SendMessage(LB_FINDSTRING, 0, reinterpret_cast<LPARAM>(a1.GetString()));
    if (line < 0) return 0;
    SendMessage(LB_DELETESTRING, static_cast<WPARAM>(line), 0);
    return 1;
  }
  // Any verb that begins with DirList is taken, whatever follows.
  if (verb.GetLength() >= 7 && verb.Left(7).CompareNoCase(u"DirList") == 0) return ListFolder(a1, a2);
  if (is(u"AddString")) {
    // A name already present is refused, because entries are found and removed by name.
    if (m_list.FindName(a1) >= 0) return 0;
    m_list.AddItem(static_cast<float>(std::atof(a2.ToUtf8().c_str())), a1, NewEntryFont(this));
    refill();
    return 1;
  }
  return CControlText::SetControlProperty(container);
}

// Numbers are answered through pList with a return of 1, texts through pName with a return of 0. A
// caller therefore cannot tell from 0 that no text was given.
BOOL CDelvoListBox::GetControlProperty(GENERALCONTAINER* container) {
  if (!container || !container->pData) return CControlText::GetControlProperty(container);
  const CString& name = *static_cast<CString*>(container->pData);
  auto is = [&](const char16_t* n) { return name.CompareNoCase(n) == 0; };
  auto* number = static_cast<float*>(container->pList);
  auto* text = static_cast<CString*>(container->pName);
  if (AnswerListQuery(m_list, name, HasList() ? static_cast<int>(SendMessage(LB_GETCURSEL, 0, 0)) : -1,
                      ActiveParameter(), number))
    return 1;
  if (is(u"SelectedString") || is(u"GetSelectedString")) {
    const int n = HasList() ? static_cast<int>(SendMessage(LB_GETCURSEL, 0, 0)) : -1;
    if (text && n >= 0) *text = LineText(n);
    return 0;
  }
  if (is(u"ControlType") || is(u"GetControlType")) {
    if (text) *text = u"DropList";
    return 0;
  }
  const int colon = name.Find(u':');
  if (colon > 0) {
    const CString head = name.Left(colon);
    int n = 0;
    const bool has_number = std::sscanf(name.Mid(colon + 1).ToUtf8().c_str(), "%d", &n) == 1;
    if (head.CompareNoCase(u"SelectedString") == 0 || head.CompareNoCase(u"GetSelectedString") == 0) {
      if (text) text->Empty();
      if (has_number && HasList()) {
        const int lines = static_cast<int>(SendMessage(LB_GETCOUNT, 0, 0));
        int seen = 0;
        for (int i = 0; i < lines; ++i) {
          if (SendMessage(LB_GETSEL, i, 0) <= 0) continue;
          if (seen++ == n) {
            if (text) *text = LineText(i);
            break;
          }
        }
      }
      return 0;
    }
    if (head.CompareNoCase(u"GetString") == 0 || head.CompareNoCase(u"String") == 0) {
      if (text) text->Empty();
      if (has_number && HasList() && n >= 0 && n < SendMessage(LB_GETCOUNT, 0, 0) && text) *text = LineText(n);
      return 0;
    }
  }
  return CControl::GetControlProperty(container);
}

void CDelvoListBox::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  // The list record goes only to another list box; a control of another type gets the common text
  // properties.
  if (auto* t = dynamic_cast<CDelvoListBox*>(target)) t->m_list = m_list;
  CControlText::CopyProperties(target, offset, dx, dy);
}
