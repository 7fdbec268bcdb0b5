/*
 * Edits a table's settings, its cell formats and its rows, through one property page and a set of
 * modal dialogs. The property page writes each change straight into the shared table record and
 * applies it to the control at once. The format and row dialogs work on their own copies instead:
 * SaveTo carries a format back to an entry, while the row dialog leaves its result in m_row. The
 * row dialog owns two pages bound to that copy and has them store their controls on OK. The
 * substitutes editor, opened from the second page, writes its two parallel lists into the same
 * copy when it is confirmed.
 */
#include "prop/graphs/table_dialogs.h"

#include <cstdio>

#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "prop/commands/dialog_text.h"
#include "prop/pages/page_services.h"

using namespace graph_words;

namespace {

// The record is looked up afresh on each use and can be null, so callers test the result before
// reading it.
PROP_DELVOTABLE* table() { return GetTypedProps<PROP_DELVOTABLE>(20); }

// Emptying the list first lets a page be loaded repeatedly without doubling its entries. It also
// drops the selection, so the caller has to select again afterwards.
void fill(HWND dialog, int id, const word_list& words) {
  ::SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
  for (const char16_t* w : words) ComboAdd(dialog, id, w);
}

// Ids that the dialog does not have are skipped, so one list can serve templates that lack some of
// the controls.
void enable(HWND dialog, std::initializer_list<int> ids, BOOL on) {
  for (int id : ids)
    if (HWND item = ::GetDlgItem(dialog, id)) ::EnableWindow(item, on);
}

}  // namespace

// A row is named after its variable, or after its type when it has none. The type is matched by
// counting through row_types: with type 2 the loop passes entries 0 and 1 and returns the third
// name. A type outside the list gives an empty string.
CString TableRowDisplayName(const PROP_DELVOTABLE_VALUES_ROW& row) {
  if (!row.strVariable.IsEmpty()) return row.strVariable;
  const int type = row.nRowType;
  int i = 0;
  for (const char16_t* name : row_types)
    if (i++ == type) return name;
  return CString();
}

CString TableFormatDisplayName(const PROP_DELVOTABLE_FORMAT& entry) { return entry.strDescription; }

// ---- "Table" -------------------------------------------------------------------

BOOL CPropTable::OnInitDialog() {
  CBasePage::OnInitDialog();
  if (HWND item = ::GetDlgItem(m_hWnd, 1828)) {
    // Subclassing ties the picker object to the template's control. Without that control the
    // object has no window, which is why LoadFromRecord tests its handle before setting the
    // colour.
    m_background.SubclassWindow(item);
    m_background.SetDefaultText(u"");
  }
  return TRUE;
}

// Each list is filled before its entry is selected, because filling clears the selection. Nothing
// happens until both the window and the record exist.
void CPropTable::LoadFromRecord() {
  PROP_DELVOTABLE* t = table();
  if (!m_hWnd || !t) return;
  fill(m_hWnd, 1493, table_types);
  ComboSelect(m_hWnd, 1493, t->nTableType);
  fill(m_hWnd, 1495, alignments);
  fill(m_hWnd, 1496, alignments);
  ComboSelect(m_hWnd, 1495, t->nFirstRowAlignment);
  ComboSelect(m_hWnd, 1496, t->nFirstColumnAlignment);
  fill(m_hWnd, 1498, gridlines);
  ComboSelect(m_hWnd, 1498, t->nGridLines);
  SetCheck(1472, t->bAllowColumnResize);
  SetCheck(1473, t->bAllowRowResize);
  SetCheck(1475, t->bEditable);
  SetCheck(1481, t->bEnableSelection);
  SetCheck(1486, t->bTranspose);
  SetCheck(1489, t->bExpandRowsToFit);
  SetCheck(1491, t->bExpandColumnsToFit);
  SetCheck(1595, t->bDefaultBackground);
  SetItemText(1471, t->strDefaultFormat);
  if (m_background.GetSafeHwnd()) m_background.SetColour(t->clrBackground);
  UpdateControls();
}

void CPropTable::UpdateControls() {
  PROP_DELVOTABLE* t = table();
  // The editable box is greyed whatever the record holds. It is still loaded and read back, so the
  // stored flag passes through unchanged.
  EnableItem(1475, FALSE);
  if (t) EnableItem(1828, !t->bDefaultBackground);
}

// Takes all the controls at once, not just the one that changed. The background colour is absent
// because it arrives through the picker's message in WindowProc.
void CPropTable::ReadBack(PROP_DELVOTABLE& t) {
  // A list with nothing selected gives a negative index; the field then keeps its value instead of
  // receiving an invalid one.
  auto pick = [&](int id, int& field) {
    const int chosen = ComboSelection(m_hWnd, id);
    if (chosen >= 0) field = chosen;
  };
  pick(1493, t.nTableType);
  t.strDefaultFormat = ItemText(1471);
  t.bAllowColumnResize = IsChecked(1472);
  t.bAllowRowResize = IsChecked(1473);
  t.bEditable = IsChecked(1475);
  t.bEnableSelection = IsChecked(1481);
  t.bTranspose = IsChecked(1486);
  pick(1496, t.nFirstColumnAlignment);
  pick(1495, t.nFirstRowAlignment);
  pick(1498, t.nGridLines);
  t.bExpandRowsToFit = IsChecked(1489);
  t.bExpandColumnsToFit = IsChecked(1491);
  t.bDefaultBackground = IsChecked(1595);
}

BOOL CPropTable::OnControlCommand(int id, int code, HWND) {
  const bool check = code == BN_CLICKED && (id == 1472 || id == 1473 || id == 1475 || id == 1481 || id == 1486 ||
                                            id == 1489 || id == 1491 || id == 1595);
  const bool list = code == CBN_SELCHANGE && (id == 1493 || id == 1495 || id == 1496 || id == 1498);
  const bool edit = code == EN_CHANGE && id == 1471;
  // Returning FALSE leaves the notification to others. A known control returns TRUE even when
  // there is no record to change.
  if (!check && !list && !edit) return FALSE;
  PROP_DELVOTABLE* t = table();
  if (!t) return TRUE;
  // UpdateControls reads the record and not the check boxes, so the controls must be read back
  // first. The table control is updated last, from the finished record.
  ReadBack(*t);
  UpdateControls();
  ApplyToControl();
  return TRUE;
}

LRESULT CPropTable::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // The two picker messages work as a pair: the request made when the list drops down is
    // withdrawn when it closes.
    case WM_PICKER_DROPDOWN: PropKeepShown(true); return 0;
    case WM_PICKER_CLOSEUP: PropKeepShown(false); return 0;
    case WM_PICKER_CHOSEN:
      // Choices that arrive while the page is being loaded are ignored, so showing the stored
      // colour does not count as a change by the user.
      if (!Loading())
        if (PROP_DELVOTABLE* t = table()) {
          // A plain RGB colour has a zero top byte. 0x0000FF is stored as red, while 0xFF000000 is
          // above 0xFFFFFF and leaves the old background in place.
          t->clrBackground = COLORREF(wparam) > 0xFFFFFF ? t->clrBackground : COLORREF(wparam);
          ApplyToControl();
        }
      return 0;
    default: break;
  }
  return CBasePage::WindowProc(message, wparam, lparam);
}

// ---- CTableFormatDlg -----------------------------------------------------------

CTableFormatDlg::CTableFormatDlg(PROP_DELVOTABLE_FORMAT* entry, CWnd* parent)
    : CBaseCmdDlg(191, parent), m_pEntry(entry) {}

BOOL CTableFormatDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  // Editing goes on in m_work, so the caller's entry stays untouched until SaveTo. Without an
  // entry the dialog starts from the default values of m_work.
  if (m_pEntry) m_work.CopyFrom(*m_pEntry);
  fill(m_hWnd, 1500, format_types);
  fill(m_hWnd, 1503, alignments);
  if (HWND item = ::GetDlgItem(m_hWnd, 1014)) {
    m_fill.SubclassWindow(item);
    m_fill.SetDefaultText(u"");
  }
  m_fill.SetColour(m_work.clrFill);
  // The states are settled before the controls are loaded, because UpdateStates can change
  // bChangeAlignment in m_work and the exchange should show the result.
  UpdateStates();
  UpdateData(FALSE);
  return TRUE;
}

// The two lists store positions, so the order of format_types has to agree with the case numbers
// in UpdateStates. The font, its colour and the fill colour are not exchanged here; they come from
// the font dialog and the picker.
void CTableFormatDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1497, m_work.strDescription);
  DDX_CBIndex(dx, 1500, m_work.nFormatType);
  DDX_Text(dx, 1501, m_work.nSeparatorSize);
  DDX_Text(dx, 1505, m_work.nRow);
  DDX_Text(dx, 1507, m_work.nColumn);
  DDX_Text(dx, 1836, m_work.strDisabledText);
  DDX_Check(dx, 1567, m_work.bDoNotOverwrite);
  DDX_Check(dx, 1568, m_work.bOverrideFormat);
  DDX_Check(dx, 1566, m_work.bChangeAlignment);
  DDX_CBIndex(dx, 1503, m_work.nAlignment);
  DDX_Check(dx, 1509, m_work.bAutoSize);
  DDX_Check(dx, 1012, m_work.bDefaultWindowColour);
  DDX_Check(dx, 1361, m_work.bUseDefaultFont);
}

// Works from m_work and not from the controls, so a changed control must be read with
// UpdateData(TRUE) before this is called. The steps build on each other: later calls narrow what
// earlier ones enabled.
void CTableFormatDlg::UpdateStates() {
  HWND d = m_hWnd;
  PROP_DELVOTABLE_FORMAT& w = m_work;
  const int t = w.nFormatType;
  ::SetDlgItemTextW(d, 1006, w.lfFont.lfFaceName);
  ::SetDlgItemTextW(d, 1008, FontPointSize(w.lfFont));
  enable(d, {1005, 1006, 1007, 1008, 1011}, !w.bUseDefaultFont);
  auto text = [&](int id, const char16_t* s) { ::SetDlgItemTextW(d, id, s); };
  // A null label keeps the present wording and changes the enabled state alone. The column helper
  // follows the same rule.
  auto row = [&](const char16_t* label, BOOL on) {
    if (label) text(1504, label);
    enable(d, {1504, 1505}, on);
  };
  auto column = [&](const char16_t* label, BOOL on) {
    if (label) text(1506, label);
    enable(d, {1506, 1507}, on);
  };
  // The format type decides what the size, row and column fields mean. With type 2 the size is a
  // column width, so the column number is open and the row number greyed; type 3 is the mirror
  // case, with a row height and a row number.
  switch (t) {
    case 0: text(1502, u"Seperator width:"), row(u"Insert before row:", FALSE), column(u"Insert before col:", TRUE); break;
    case 1: text(1502, u"Seperator height:"), row(u"Insert before row:", TRUE), column(u"Insert before col:", FALSE); break;
    case 2: text(1502, u"Column width:"), row(u"Row number:", FALSE), column(u"Column number:", TRUE); break;
    case 3: text(1502, u"Row height:"), row(u"Row number:", TRUE), column(u"Column number:", FALSE); break;
    case 4:
    case 9:
    case 12: text(1502, u"N/A:"), row(u"Row number:", TRUE), column(u"Column number:", TRUE); break;
    case 5: row(u"Row number:", TRUE), column(nullptr, FALSE); break;
    case 6: row(nullptr, FALSE), column(u"Column number:", TRUE); break;
    case 7:
    case 8: row(nullptr, FALSE), column(nullptr, FALSE); break;
    case 10:
    case 13: text(1502, u"N/A:"), row(u"Row number:", TRUE), column(u"Column number:", FALSE); break;
    case 11:
    case 14: text(1502, u"N/A:"), row(u"Row number:", FALSE), column(u"Column number:", TRUE); break;
    default: break;
  }
  if (t >= 0 && t <= 3) {
    enable(d, {1012, 1361, 1503, 1499, 1502, 1501, 1509}, TRUE);
  } else if (t == 4) {
    enable(d, {1012, 1361, 1503, 1499}, TRUE);
    enable(d, {1502, 1501, 1509}, FALSE);
  } else if (t >= 5 && t <= 8) {
    enable(d, {1012, 1361, 1503, 1499, 1502, 1501, 1509}, FALSE);
  } else if (t >= 9 && t <= 11) {
    // For types 9 to 11 the override box opens or closes the whole group of format controls, and
    // the change-alignment flag and its box are made to follow it.
    const BOOL o = w.bOverrideFormat;
    enable(d, {1012, 1361, 1503, 1499, 1502, 1501, 1509, 1510, 1511, 1566}, o);
    w.bChangeAlignment = o;
    ::CheckDlgButton(d, 1566, o ? BST_CHECKED : BST_UNCHECKED);
    // Repeats the font switch from the top with the override added: the font can be edited when
    // the override is on and the default font is off.
    enable(d, {1005, 1006, 1007, 1008, 1011}, o && !w.bUseDefaultFont);
  }
  enable(d, {1836, 1837, 1567}, t >= 9 && t <= 11);
  // Has to come after the type branches, which may have enabled the alignment list; here it is
  // closed again unless alignment is to be changed.
  enable(d, {1503}, w.bChangeAlignment);
  enable(d, {1014, 1013}, !w.bDefaultWindowColour);
}

BOOL CTableFormatDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (lparam) {
    const bool list = code == CBN_SELCHANGE && (id == 1500 || id == 1503);
    const bool check = code == BN_CLICKED && (id == 1361 || id == 1012 || id == 1509 || id == 1566 || id == 1567 ||
                                              id == 1568);
    if (list || check) {
      UpdateData(TRUE);
      UpdateStates();
      return TRUE;
    }
    if (id == 1011 && code == BN_CLICKED) {
      // The font dialog edits m_work directly, so nothing needs reading from the controls, and
      // UpdateStates then shows the new face name and size.
      ChooseFontAndColour(this, &m_work.lfFont, &m_work.clrFont);
      UpdateStates();
      return TRUE;
    }
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

LRESULT CTableFormatDlg::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PICKER_CHOSEN) {
    // Makes this module's MFC state current for the exchange that follows.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    UpdateData(TRUE);
    UpdateStates();
    return 0;
  }
  return CBaseCmdDlg::WindowProc(message, wparam, lparam);
}

// Goes to CDialog and passes over CBaseCmdDlg. CDialog::OnOK runs UpdateData(TRUE) and closes if
// that succeeds, so m_work holds the final control values.
void CTableFormatDlg::OnOK() { CDialog::OnOK(); }

void CTableFormatDlg::SaveTo(PROP_DELVOTABLE_FORMAT* e) {
  if (!e) return;
  // An empty description is replaced, because TableFormatDisplayName shows this text as it stands
  // and the entry would otherwise have no name.
  e->strDescription = m_work.strDescription.IsEmpty() ? CString(u"No description") : m_work.strDescription;
  e->nSeparatorSize = m_work.nSeparatorSize;
  e->nFormatType = m_work.nFormatType;
  e->bDefaultWindowColour = m_work.bDefaultWindowColour;
  const COLORREF chosen = m_fill.GetSafeHwnd() ? m_fill.GetColour() : m_work.clrFill;
  // Values above 0xFFFFFF are not plain RGB colours, so the fill held in m_work is kept for them.
  e->clrFill = chosen > 0xFFFFFF ? m_work.clrFill : chosen;
  e->clrFont = m_work.clrFont;
  e->bUseDefaultFont = m_work.bUseDefaultFont;
  e->lfFont = m_work.lfFont;
  e->nRow = m_work.nRow;
  e->nColumn = m_work.nColumn;
  e->nAlignment = m_work.nAlignment;
  e->bAutoSize = m_work.bAutoSize;
  e->bDoNotOverwrite = m_work.bDoNotOverwrite;
  e->bChangeAlignment = m_work.bChangeAlignment;
  e->strDisabledText = m_work.strDisabledText;
  e->bOverrideFormat = m_work.bOverrideFormat;
}

// ---- CDlgDelvoTableSettings ----------------------------------------------------

CDlgDelvoTableSettings::CDlgDelvoTableSettings(PROP_DELVOTABLE*, int, const PROP_DELVOTABLE_VALUES_ROW* source,
                                               CWnd* parent)
    : CDialog(194, parent) {
  if (source) m_row.CopyFrom(*source);
}

// The dialog owns its pages. A window that still exists is destroyed before its object is deleted,
// as a CWnd must not go while its window lives on.
CDlgDelvoTableSettings::~CDlgDelvoTableSettings() {
  for (CDelvoGraphDialog* page : m_pages) {
    if (page->GetSafeHwnd()) page->DestroyWindow();
    delete page;
  }
}

INT_PTR CDlgDelvoTableSettings::DoModal() {
  // The dialog template is looked up in the current module state, so this module's state is set
  // before the dialog is created.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CDialog::DoModal();
}

BOOL CDlgDelvoTableSettings::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND tab = ::GetDlgItem(m_hWnd, 1576);
  CWnd* tab_wnd = CWnd::FromHandle(tab);
  const CRect place(2, 22, 500, 500);
  const std::pair<CDelvoGraphDialog*, const char16_t*> pages[] = {
      {new CDlgTableRowGeneral_01(&m_row, tab_wnd), u"General"},
      {new CDlgTableRowGeneral_02(&m_row, tab_wnd), u"Format"}};
  for (const auto& [page, caption] : pages) {
    // A page that cannot be created is deleted and gets no tab. That keeps tab numbers equal to
    // positions in m_pages: the tab is inserted at the present size, 0 and then 1, just before the
    // page is added. ShowPage depends on this match.
    if (!page->CreatePage(tab_wnd, place)) {
      delete page;
      continue;
    }
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    CString text = caption;
    item.pszText = text.GetBuffer();
    ::SendMessageW(tab, TCM_INSERTITEMW, WPARAM(m_pages.size()), LPARAM(&item));
    text.ReleaseBuffer();
    m_pages.push_back(page);
  }
  ShowPage(0);
  return TRUE;
}

// The pages lie on top of each other and one is shown at a time. An index that matches no page,
// such as -1, hides them all.
void CDlgDelvoTableSettings::ShowPage(int index) {
  for (size_t i = 0; i < m_pages.size(); ++i)
    ::ShowWindow(m_pages[i]->GetSafeHwnd(), int(i) == index ? SW_SHOW : SW_HIDE);
}

void CDlgDelvoTableSettings::OnOK() {
  // Hidden pages are read too, so edits made before switching tabs are kept.
  for (CDelvoGraphDialog* page : m_pages) page->ExchangeData(TRUE);
  EndDialog(IDOK);
}

BOOL CDlgDelvoTableSettings::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  // TCN_SELCHANGE is sent after the tab has changed, so the index asked for below is that of the
  // new page.
  if (header && header->idFrom == 1576 && header->code == TCN_SELCHANGE) {
    ShowPage(int(::SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
    *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wparam, lparam, result);
}

LRESULT CDlgDelvoTableSettings::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // An exception from a handler stops here and the message is answered with 0, so it cannot unwind
  // into the system code that called the window procedure.
  try {
    return CDialog::WindowProc(message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

// ---- the row's "General" -------------------------------------------------------

CDlgTableRowGeneral_01::CDlgTableRowGeneral_01(PROP_DELVOTABLE_VALUES_ROW* row, CWnd* parent)
    : CGraphFormatPage(584, parent), m_pRow(row) {
  List(1816, &row->nRowType, row_types);
  ComboText(1125, &row->strVariable);
  Check(1370, &row->bTimeRow);
  Check(1364, &row->bFixed);
  Check(1574, &row->bShowWorkbenchVariable);
  List(1751, &row->nPlotOrder, plot_orders);
  List(1520, &row->nGraphRuns, graph_runs);
  Int(1528, &row->nRunToShow);
  Text(1523, &row->strRunName);
  List(1524, &row->nSubscriptExpansion, subscript_expansion);
}

// The variables are filled in before the base set-up, whose first exchange then finds a complete
// list for the stored name.
BOOL CDlgTableRowGeneral_01::OnInitDialog() {
  if (HWND combo = ::GetDlgItem(m_hWnd, 1125))
    FillVariableCombo(this, static_cast<CComboBox*>(CWnd::FromHandle(combo)), 0);
  return CGraphFormatPage::OnInitDialog();
}

// Choice 1 takes a run number and choice 2 a run name; 0 and 3 take neither. Unlike the graph
// page, the workbench box greys the variable and does not overwrite it.
void CDlgTableRowGeneral_01::UpdateControlStates() {
  Enable(1125, !m_pRow->bShowWorkbenchVariable);
  switch (m_pRow->nGraphRuns) {
    case 1: Enable(1528, TRUE), Enable(1523, FALSE); break;
    case 2: Enable(1528, FALSE), Enable(1523, TRUE); break;
    case 0:
    case 3: Enable(1528, FALSE), Enable(1523, FALSE); break;
    default: break;
  }
}

// ---- the row's "Format" --------------------------------------------------------

CDlgTableRowGeneral_02::CDlgTableRowGeneral_02(PROP_DELVOTABLE_VALUES_ROW* row, CWnd* parent)
    : CGraphFormatPage(585, parent), m_pRow(row) {
  m_bAutomaticIsButtonFace = true;
  List(1494, &row->nCellAlignment, alignments);
  Int(1373, &row->nHeight);
  Int(1378, &row->nWidth);
  Text(1328, &row->strNumberFormat);
  Check(1368, &row->bUseDefaultFormat);
  Text(1326, &row->strCustomTitle);
  Check(1461, &row->bUseCustomSeries);
  Text(1338, &row->strCustomSeries);
  Check(1012, &row->bDefaultWindowColour);
  Check(1375, &row->bColourRowTitle);
  Colour(1014, &row->clrFill);
  Check(1361, &row->bUseDefaultFont);
  Text(1817, &row->strCellPrefix);
  Text(1481, &row->strCellSuffix);
  Check(1511, &row->bOverrideEnabled);
  // The font and its colour are not bound to a control, so the labels and the swatch have to be
  // refreshed by hand after the dialog.
  Button(1011, [this] {
    ChooseFontAndColour(this, &m_pRow->lfFont, &m_pRow->clrFont);
    UpdateControlStates();
  });
  Button(1510, [this] {
    CDlgTableCellSubstitutes dialog(&m_pRow->substitutes.values, &m_pRow->substitutes.texts, this);
    dialog.DoModal();
  });
}

CDlgTableRowGeneral_02::~CDlgTableRowGeneral_02() {
  if (m_swatch) ::DeleteObject(m_swatch);
}

void CDlgTableRowGeneral_02::UpdateControlStates() {
  Enable(1014, !m_pRow->bDefaultWindowColour);
  SetText(1006, m_pRow->lfFont.lfFaceName);
  SetText(1008, FontPointSize(m_pRow->lfFont));
  EnableAll({1005, 1006, 1007, 1008, 1011, 1009, 1010}, !m_pRow->bUseDefaultFont);
  // Forces a repaint, which sends WM_CTLCOLORSTATIC again and so picks up a changed font colour.
  if (HWND swatch = ::GetDlgItem(m_hWnd, 1010)) ::InvalidateRect(swatch, nullptr, TRUE);
}

BOOL CDlgTableRowGeneral_02::OnCommand(WPARAM wparam, LPARAM lparam) {
  return CGraphFormatPage::OnCommand(wparam, lparam);
}

LRESULT CDlgTableRowGeneral_02::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CTLCOLORSTATIC && ::GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == 1010) {
    // The system paints with the returned brush after this handler has ended, so the brush stays
    // in m_swatch. It is deleted when the next one is made, or in the destructor.
    if (m_swatch) ::DeleteObject(m_swatch);
    m_swatch = ::CreateSolidBrush(m_pRow->clrFont);
    return LRESULT(m_swatch);
  }
  return CGraphFormatPage::WindowProc(message, wparam, lparam);
}

// ---- CDlgTableCellSubstitutes --------------------------------------------------

CDlgTableCellSubstitutes::CDlgTableCellSubstitutes(CArray<double, double>* values, CStringArray* texts, CWnd* parent)
    : CDialog(192, parent), m_pValues(values), m_pTexts(texts) {}

INT_PTR CDlgTableCellSubstitutes::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CDialog::DoModal();
}

BOOL CDlgTableCellSubstitutes::OnInitDialog() {
  CDialog::OnInitDialog();
  // OnCommand ignores control notifications while this count is above zero. A count, unlike a
  // flag, lets guarded sections nest.
  ++m_nFilling;
  for (int i = 0; i < m_pValues->GetSize(); ++i) {
    CString value;
    value.Format(u"%f", (*m_pValues)[i]);
    ::SendDlgItemMessageW(m_hWnd, 1515, LB_ADDSTRING, 0, LPARAM(value.GetString()));
    // Row i of both lists belongs together. A missing text is shown as an empty row so that the
    // lists stay the same length.
    const CString text = i < m_pTexts->GetSize() ? (*m_pTexts)[i] : CString();
    ::SendDlgItemMessageW(m_hWnd, 1514, LB_ADDSTRING, 0, LPARAM(text.GetString()));
  }
  --m_nFilling;
  return TRUE;
}

// Moves both lists to the same row and copies its value and text into the edits. Setting an edit
// raises EN_CHANGE, which would rewrite the list row if the guard were not up. With -1 the
// selection is cleared and the edits keep their text.
void CDlgTableCellSubstitutes::Select(int row) {
  ++m_nFilling;
  ::SendDlgItemMessageW(m_hWnd, 1515, LB_SETCURSEL, WPARAM(row), 0);
  ::SendDlgItemMessageW(m_hWnd, 1514, LB_SETCURSEL, WPARAM(row), 0);
  auto text_of = [&](int list) { return ListBoxText(::GetDlgItem(m_hWnd, list), row); };
  if (row >= 0) {
    ::SetDlgItemTextW(m_hWnd, 1516, text_of(1515));
    ::SetDlgItemTextW(m_hWnd, 1483, text_of(1514));
  }
  --m_nFilling;
}

BOOL CDlgTableCellSubstitutes::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (lparam && !m_nFilling) {
    if (id == 1512 && code == BN_CLICKED) {
      ::SendDlgItemMessageW(m_hWnd, 1515, LB_ADDSTRING, 0, LPARAM(u"0.0"));
      // One row goes into each list, so the position returned for the text also fits the value,
      // provided neither list is sorted.
      const int at = int(::SendDlgItemMessageW(m_hWnd, 1514, LB_ADDSTRING, 0, LPARAM(u"Text")));
      Select(at);
      return TRUE;
    }
    if (id == 1513 && code == BN_CLICKED) {
      const int at = int(::SendDlgItemMessageW(m_hWnd, 1515, LB_GETCURSEL, 0, 0));
      if (at >= 0) {
        ::SendDlgItemMessageW(m_hWnd, 1515, LB_DELETESTRING, WPARAM(at), 0);
        ::SendDlgItemMessageW(m_hWnd, 1514, LB_DELETESTRING, WPARAM(at), 0);
      }
      Select(-1);
      return TRUE;
    }
    if ((id == 1515 || id == 1514) && code == LBN_SELCHANGE) {
      // Whichever list was clicked gives the row, and Select brings the other one to it.
      Select(int(::SendDlgItemMessageW(m_hWnd, id, LB_GETCURSEL, 0, 0)));
      return TRUE;
    }
    if ((id == 1516 || id == 1483) && code == EN_CHANGE) {
      const int list = id == 1516 ? 1515 : 1514;
      const int at = int(::SendDlgItemMessageW(m_hWnd, list, LB_GETCURSEL, 0, 0));
      // With no row selected the lists stay as they are.
      if (at < 0) return TRUE;
      const CString text = DlgText(m_hWnd, id);
      // A list box has no message to replace a row's text, so the row is deleted, inserted at the
      // same position and selected again. The guard keeps these steps from being handled as a
      // selection by the user.
      ++m_nFilling;
      ::SendDlgItemMessageW(m_hWnd, list, LB_DELETESTRING, WPARAM(at), 0);
      ::SendDlgItemMessageW(m_hWnd, list, LB_INSERTSTRING, WPARAM(at), LPARAM(text.GetString()));
      ::SendDlgItemMessageW(m_hWnd, list, LB_SETCURSEL, WPARAM(at), 0);
      --m_nFilling;
      return TRUE;
    }
  }
  return CDialog::OnCommand(wparam, lparam);
}

// The rows are gathered in local arrays first and then replace the row's own arrays as a whole, so
// deleted rows disappear and the order follows the lists.
void CDlgTableCellSubstitutes::OnOK() {
  CArray<double, double> values;
  CStringArray texts;
  const int count = int(::SendDlgItemMessageW(m_hWnd, 1515, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    auto text_of = [&](int list) { return ListBoxText(::GetDlgItem(m_hWnd, list), i); };
    // Read at double precision: the values are doubles, and a value read
    // back at single precision would drift on every OK.
    double value = 0;
    // A row whose value does not start with a number is dropped together with its text, which
    // keeps the two arrays in step: abc is skipped, while 12 abc is read as 12.
    if (std::sscanf(text_of(1515).ToUtf8().c_str(), "%lf", &value) != 1) continue;
    values.Add(value);
    texts.Add(text_of(1514));
  }
  CDialog::OnOK();
  m_pValues->RemoveAll();
  m_pTexts->RemoveAll();
  for (int i = 0; i < values.GetSize(); ++i) {
    m_pValues->Add(values[i]);
    m_pTexts->Add(texts[i]);
  }
}

LRESULT CDlgTableCellSubstitutes::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Exceptions end here as in the row settings dialog, with 0 as the answer to the message.
  try {
    return CDialog::WindowProc(message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}
