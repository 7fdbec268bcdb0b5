/*
 * Connects one child grid to the model, the scripts and the user. Registering the control or
 * applying styles rebuilds the grid, while a refresh first tries to append new points and rebuilds
 * when that is refused. Each filled value cell carries a pointer to its row definition as item
 * data, and a finished edit follows it to the model variable to write. Script verbs, edits and
 * copied settings clear m_bFilled, so that the next refresh makes a full fill instead of appending
 * to a changed grid.
 */
#include "ui/controls/table/table.h"

#include <cwchar>

#include "platform/framework/afx_commdlg.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/run_data.h"
#include "ui/controls/string_table.h"
#include "ui/controls/text_macros.h"

IMPLEMENT_SERIAL(CDelvoTableControl, CControlText, VERSIONABLE_SCHEMA | 20)

namespace {

// A whole decimal number, nothing else.
bool ReadInt(const CString& text, int* out) {
  // Blanks around the number are dropped and one sign is allowed: " -12 " gives -12, while "",
  // "+", "1.5" and "3a" give false and leave *out as it was.
  CString t = text;
  t.Trim();
  if (t.IsEmpty()) return false;
  int i = 0;
  if (t[0] == u'-' || t[0] == u'+') i = 1;
  if (i == t.GetLength()) return false;
  for (int k = i; k < t.GetLength(); ++k)
    if (t[k] < u'0' || t[k] > u'9') return false;
  *out = std::atoi(t.ToUtf8().c_str());
  return true;
}

// The verb's arguments: the script host hands one array of texts, the
// identifier and the verb first, the arguments from pName on.
CString Argument(const GENERALCONTAINER* c, int k) {
  // nExtra counts the identifier and the verb too, so an nExtra of 6 allows k from 0 to 3. Past
  // the end the text is empty, which ReadInt refuses.
  if (!c->pName || k >= c->nExtra - 2) return CString();
  return static_cast<const CString*>(c->pName)[k];
}

}  // namespace

CDelvoTableControl::CDelvoTableControl() { ResetDefaults(); }

CDelvoTableControl::CDelvoTableControl(CPoint point) {
  ResetDefaults();
  nLeft = point.x;
  nTop = point.y;
  nWidth = 286;
  nHeight = 225;
  m_prop.strWindowText = u"Delvo Table";
}

CDelvoTableControl::~CDelvoTableControl() {
  m_table.DeleteContents();
  delete m_pGrid;
  m_pGrid = nullptr;
}

// Also called from the constructors, where the virtual call resolves to this class's version.
// pTypeData is set last, so whatever the base reset leaves in m_prop, it ends up pointing at this
// object's own m_table.
void CDelvoTableControl::ResetDefaults() {
  CControlText::ResetDefaults();
  m_bFilled = false;
  m_table.DeleteContents();
  PROP_DELVOTABLE fresh;
  m_table.Copy(fresh);
  m_prop.pTypeData = &m_table;
}

BOOL CDelvoTableControl::CreateControlWindow(CWnd* parent, const char16_t*) {
  m_prop.dwStyle |= WS_CHILD | WS_VISIBLE | 0x0B;
  // A plain child window; registering it builds the grid.
  return CControlText::CreateControlWindow(parent, nullptr) == TRUE ? TRUE : FALSE;
}

// The base call comes first because Rebuild needs the window handle and does nothing without one.
void CDelvoTableControl::RegisterInGroup() {
  CControlText::RegisterInGroup();
  Rebuild();
}

void CDelvoTableControl::ApplyStyles(BOOL quiet) {
  CControlText::ApplyStyles(quiet);
  Rebuild();
}

// Returns 0 without touching the grid while updates are disabled. A refused append has left the
// grid as it was, so the rebuild is the fallback for every other kind of change.
int CDelvoTableControl::UpdateOthers(int) {
  if (!bUpdatesEnabled) return 0;
  if (!AppendNewPoints()) Rebuild();
  return 1;
}

void CDelvoTableControl::OnRectChanged() {
  if (m_pGrid && m_pGrid->GetSafeHwnd()) ::MoveWindow(m_pGrid->GetSafeHwnd(), 0, 0, nWidth, nHeight, TRUE);
}

void CDelvoTableControl::SetDesignMode(BOOL design) {
  // A disabled child window takes no mouse input, so in design mode clicks reach the control
  // instead of the grid. Rebuild does the same for a grid that is created later.
  if (m_pGrid && m_pGrid->GetSafeHwnd()) ::EnableWindow(m_pGrid->GetSafeHwnd(), design ? FALSE : TRUE);
  CControlText::SetDesignMode(design);
}

BOOL CDelvoTableControl::IsSelectableAt(CPoint point) {
  // The point is the control's own (its window's client area), not the
  // screen's.
  CRect client(0, 0, nWidth, nHeight);
  if (GetSafeHwnd()) GetClientRect(&client);
  return client.PtInRect(point) ? TRUE : FALSE;
}

void CDelvoTableControl::SizeToContent() {
  CString shown;
  CString source = m_prop.strWindowText;
  ProcessControlText(&shown, &source, m_prop.bStringTable_caption, nullptr);
  CStringArray lines;
  SplitString(shown, u'\n', &lines);
  int widest = 0, height = 0;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const CSize s = MeasureText(lines[i], &m_cfont);
    widest = std::max(widest, static_cast<int>(s.cx));
    height += s.cy;
  }
  int extra = 8;
  if (m_prop.dwStyleEx & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) extra = 16;
  // Taken before the move, so that the area the control leaves, widened by 10 on each side, can be
  // repainted on the parent.
  const CRect old = GetControlRect();
  MoveControl(CRect(nLeft, nTop, nLeft + widest + 4 + extra, nTop + height + 4 + extra), FALSE);
  CRect area = old;
  area.InflateRect(10, 10);
  RedrawParentArea(&area);
  MarkDocumentModified();
}

void CDelvoTableControl::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CDelvoTableControl*>(target)) {
    t->m_table.Copy(m_table);
    // The copy replaces the settings that the target's last fill was made from, so its recorded
    // lines can't be appended to any more.
    t->m_bFilled = false;
  }
  CControlText::CopyProperties(target, offset, dx, dy);
}

void CDelvoTableControl::Serialize(CArchive& ar) {
  // The base part goes first: m_table is read and written by the file version and build held in
  // m_prop. The order is also the layout of the stream.
  CControlText::Serialize(ar);
  m_table.Serialize(ar, m_prop.nFileVersion, m_prop.nBuild);
}

void CDelvoTableControl::WriteXml(std::ostream& out) {
  CControlText::WriteXml(out);
  out << "    </control>\n";
}

// ---------------------------------------------------------------- verbs

int CDelvoTableControl::SetControlProperty(GENERALCONTAINER* c) {
  if (!c || !c->pData) return CControlText::SetControlProperty(c);
  // Cleared before the verb is known, so any verb that gets this far costs a full fill at the next
  // refresh.
  m_bFilled = false;
  const CString& verb = *static_cast<CString*>(c->pData);
  auto is = [&](const char16_t* name) { return verb.CompareNoCase(name) == 0; };
  struct colour_verb {
    const char16_t* name;
    int target;  // 0 row, 1 column, 2 cell
    bool font;
  };
  static const colour_verb kColourVerbs[] = {
      {u"SetRowFontRGB", 0, true},  {u"SetRowBackground", 0, false},  {u"SetColFontRGB", 1, true},
      {u"SetColBackground", 1, false}, {u"SetCellFontRGB", 2, true}, {u"SetCellBackground", 2, false},
  };
  for (const colour_verb& v : kColourVerbs) {
    if (!is(v.name)) continue;
    const int places = v.target == 2 ? 2 : 1;
    // The count covers the place numbers, three colour parts, the identifier and the verb: 6 for a
    // row or column, 7 for a cell.
    if (c->nExtra != places + 3 + 2) return 0;
    int n[5] = {};
    for (int k = 0; k < places + 3; ++k)
      if (!ReadInt(Argument(c, k), &n[k])) return 0;
    // Each part keeps its low 8 bits, so 256 becomes 0 and -1 becomes 255.
    const COLORREF colour = RGB(n[places] & 0xFF, n[places + 1] & 0xFF, n[places + 2] & 0xFF);
    CGridCtrl* g = m_pGrid;
    // A well-formed colour verb answers 1 even without a grid or with a place outside it; 0 is
    // kept for wrong arguments.
    if (!g) return 1;
    auto paint = [&](int row, int col) {
      if (v.font) g->SetItemFgColour(row, col, colour);
      else g->SetItemBkColour(row, col, colour);
    };
    if (v.target == 0 && n[0] >= 0 && n[0] < g->GetRowCount()) {
      for (int col = 0; col < g->GetColumnCount(); ++col) paint(n[0], col);
      g->RedrawRow(n[0]);
    } else if (v.target == 1 && n[0] >= 0 && n[0] < g->GetColumnCount()) {
      for (int row = 0; row < g->GetRowCount(); ++row) paint(row, n[0]);
      g->RedrawColumn(n[0]);
    } else if (v.target == 2 && g->IsValid(n[0], n[1])) {
      paint(n[0], n[1]);
      g->RedrawCell(n[0], n[1]);
    }
    g->SetRedraw(TRUE, TRUE);
    return 1;
  }
  // Enabling and disabling: 0 none, 1 a cell, 2 a row, 3 a column.
  int scope = 0;
  bool disable = false;
  if (is(u"DisableCell") || is(u"EnableCell")) scope = 1;
  if (is(u"DisableRow") || is(u"EnableRow")) scope = 2;
  if (is(u"DisableColumn") || is(u"DisableCol") || is(u"EnableColumn") || is(u"EnableCol")) scope = 3;
  if (scope == 0) return CControlText::SetControlProperty(c);
  disable = verb.Left(7).CompareNoCase(u"Disable") == 0;
  // These verbs read one text from pName and one from pList, not the argument array. A missing
  // text becomes empty and fails in ReadInt; the second matters for a cell alone.
  const CString first = c->pName ? *static_cast<CString*>(c->pName) : CString();
  const CString second = c->pList ? *static_cast<CString*>(c->pList) : CString();
  int a = 0, b = 0;
  if (!ReadInt(first, &a)) return 0;
  if (scope == 1 && !ReadInt(second, &b)) return 0;
  int result = 0;
  // The text is kept when disabling, so no disabled text is passed. A missing grid gives 0.
  if (scope == 1) result = SetTableCellsEnabled(m_pGrid, a, b, !disable, TRUE, CString(), nullptr);
  if (scope == 2) result = SetTableCellsEnabled(m_pGrid, a, -1, !disable, TRUE, CString(), nullptr);
  if (scope == 3) result = SetTableCellsEnabled(m_pGrid, -1, a, !disable, TRUE, CString(), nullptr);
  if (m_pGrid) m_pGrid->SetRedraw(TRUE, TRUE);
  return result;
}

// ---------------------------------------------------------------- commands

int CDelvoTableControl::DoTableCommand(const COMMAND& command) {
  switch (command.nSubType) {
    case 0: return ExportToCsv();
    case 1: return CopyToClipboard();
    case 2:
      PrintTable();
      return 1;
    default: return 1;
  }
}

std::string CDelvoTableControl::CsvText() const {
  // Fields holding a comma, a quote or a line end are quoted, so that the
  // file reads back cell for cell.
  return m_pGrid ? m_pGrid->SaveText(u',', TRUE) : std::string();
}

int CDelvoTableControl::ExportToCsv() {
  if (!m_pGrid) return 0;
  control_services& s = ControlServices();
  CFileDialog dialog(FALSE, u"*.CSV", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, u"CSV Files (*.CSV)|*.csv|",
                     s.MainWindow());
  if (dialog.DoModal() != IDOK) return 0;
  const CString path = dialog.GetPathName();
  const std::string text = CsvText();
  // The outer handler answers for a file that can't be created, the inner one for a failed write
  // or close, so each gets its own message. MFC exceptions caught by pointer are released with
  // Delete.
  try {
    CFile file(path.GetString(), CFile::modeCreate | CFile::modeWrite);
    try {
      file.Write(text.data(), static_cast<UINT>(text.size()));
      file.Close();
    } catch (CException* e) {
      e->Delete();
      s.MessageBox(u"Unable to save grid list", u"", MB_OK);
      return 0;
    }
  } catch (CFileException* e) {
    e->Delete();
    s.MessageBox(u"Unable to create the file " + path + u".", u"", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  return 1;
}

int CDelvoTableControl::CopyToClipboard() {
  if (!m_pGrid) return 0;
  control_services& s = ControlServices();
  if (!m_pGrid->CopyAll()) {
    s.MessageBox(u"Error copying table contents copied to clipboard.", u"", MB_OK);
    return 0;
  }
  s.MessageBox(u"Table contents copied to clipboard.", u"", MB_OK);
  return 1;
}

int CDelvoTableControl::PrintTable() {
  if (!m_pGrid) return 0;
  m_pGrid->EnablePrintAsShown(TRUE);
  const char16_t* app = AfxGetAppName();
  return m_pGrid->Print(app ? std::u16string(app) : std::u16string()) ? 1 : 0;
}

// ---------------------------------------------------------------- editing

LRESULT CDelvoTableControl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY && lparam) {
    const auto* n = reinterpret_cast<const NM_GRIDVIEW*>(lparam);
    // Until the id shows that the grid sent this, only the common header may be read; iRow and
    // iColumn belong to the grid's own structure.
    if (n->hdr.idFrom == kGridId) {
      if (n->hdr.code == static_cast<UINT>(GVN_BEGINLABELEDIT)) return OnBeginEdit(n->iRow, n->iColumn);
      if (n->hdr.code == static_cast<UINT>(GVN_ENDLABELEDIT)) {
        OnEndEdit(n->iRow, n->iColumn);
        return 0;
      }
    }
  }
  if (message == WM_LBUTTONDOWN) {
    const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
    // The base handles the click first, then the parent is redrawn beneath a transparent control.
    if (m_prop.dwStyleEx & WS_EX_TRANSPARENT) RedrawParentArea(nullptr);
    return r;
  }
  return CControlText::WindowProc(message, wparam, lparam);
}

// Item data of 0 means no definition stands behind the cell, as in the separators that
// ApplyFormats inserts.
LRESULT CDelvoTableControl::OnBeginEdit(int row, int col) {
  // Only cells that a row definition filled can be edited.
  if (!m_pGrid || !m_pGrid->IsValid(row, col) || m_pGrid->GetItemData(row, col) == 0) return 1;
  return 0;
}

void CDelvoTableControl::OnEndEdit(int row, int col) {
  if (!m_pGrid || !m_pGrid->IsValid(row, col)) return;
  auto* def = reinterpret_cast<PROP_DELVOTABLE_VALUES_ROW*>(m_pGrid->GetItemData(row, col));
  if (!def) return;
  m_bFilled = false;
  const CString typed(m_pGrid->GetItemText(row, col).c_str());
  // std::atof reads the leading number, so "12 kg" gives 12 and a text without one gives 0.
  const float value = static_cast<float>(std::atof(typed.ToUtf8().c_str()));
  // The element name is read back from the heading cell: column 0 of the row, or row 0 of the
  // column when transposed. It is mapped as in table_fill::Subscripted, so the write goes to the
  // name the value was read from: base "price" and mapped element "north" give price[north].
  CString element(m_pGrid->GetItemText(m_table.bTranspose ? 0 : row, m_table.bTranspose ? col : 0).c_str());
  CString mapped = element;
  MapSubscriptText(element, &mapped);
  // strBaseName is worked out by a fill; the variable as written stands in while it is empty.
  const CString base = def->strBaseName.IsEmpty() ? def->strVariable : def->strBaseName;
  SetModelValue(this, base + u"[" + mapped + u"]", value, FALSE);
  // A row with substitute texts shows the typed value again through CellText, so that a value with
  // a substitute turns into its text. Prefix and suffix are left off here.
  if (def->bOverrideEnabled) {
    const CString text = CellText(*def, value, true, CString(), false, false);
    m_pGrid->SetItemText(row, col, text.GetString());
  }
  RunControlScript(this, CString());
}
