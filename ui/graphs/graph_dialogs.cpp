/*
 * Implements two modal dialogs of a graph: one chooses whether and how data labels show, the other
 * lists series values by run in a grid. The label dialog edits its own copies, which the caller
 * stores after OK. The table dialog parses its settings on construction, finds its grid in
 * OnInitDialog and fills it in FillTable, which runs again after each transpose. Exports read the
 * text back from the grid, not from the run data, so they carry the displayed rounding and depend
 * on m_bTranspose matching the current layout. Both exports end in CopyTextToClipboard.
 */
#include "ui/graphs/graph_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "platform/win32/message_box.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/run_data.h"
#include "ui/controls/text_macros.h"
#include "ui/graphs/graph_obj.h"

// --- data labels

CGraphDataLabels::CGraphDataLabels(CGraphObj* graph, CWnd* parent) : CDialog(IDD, parent), m_pGraph(graph) {}

// Starts from the graph's current settings; without a graph the fields keep the values they
// already had.
BOOL CGraphDataLabels::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_pGraph) {
    bShow = m_pGraph->settings.bShowDataLabels;
    nStyle = m_pGraph->settings.nDataLabelStyle;
  }
  static const char16_t* const styles[] = {u"Value",     u"Percent",     u"Label",
                                           u"Label Percent", u"Label Value", u"Legend",
                                           u"Percent Total", u"Label Percent Total", u"X Value"};
  if (CWnd* combo = GetDlgItem(IDC_STYLE)) {
    combo->SendMessage(CB_RESETCONTENT);
    for (const char16_t* s : styles) combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Must come after the list is filled. The list position is the style number, so 2 selects
    // "Label", and sorting or reordering the entries would change what a stored number means.
    combo->SendMessage(CB_SETCURSEL, WPARAM(nStyle));
  }
  if (CWnd* check = GetDlgItem(IDC_SHOW)) check->SendMessage(BM_SETCHECK, bShow ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

BOOL CGraphDataLabels::OnCommand(WPARAM wparam, LPARAM lparam) {
  switch (LOWORD(wparam)) {
    case IDC_OK:
    case IDOK:
      // The controls are read before EndDialog because the window is gone once DoModal returns;
      // the caller then takes bShow and nStyle from the dialog object. Cancel skips this and
      // leaves both as they were.
      if (CWnd* check = GetDlgItem(IDC_SHOW)) bShow = check->SendMessage(BM_GETCHECK) == BST_CHECKED;
      if (CWnd* combo = GetDlgItem(IDC_STYLE)) nStyle = int(combo->SendMessage(CB_GETCURSEL));
      EndDialog(IDOK);
      return TRUE;
    case IDC_CANCEL:
    case IDCANCEL:
      EndDialog(IDCANCEL);
      return TRUE;
    default:
      return CDialog::OnCommand(wparam, lparam);
  }
}

// --- the values table

void GRAPH_TABLE_SETTINGS::Parse(const CString& text) {
  // Fields are known by position, and those missing at the end keep their earlier values:
  // "%.1f,400,300" sets only the format, width and height. An empty number format is ignored, but
  // an empty numeric field that is present is read as 0.
  CStringArray f;
  SplitString(text, u',', &f);
  auto field = [&](int i) { return i < f.GetSize() ? f[i] : CString(); };
  auto has = [&](int i) { return i < f.GetSize(); };
  auto to_int = [&](int i) { return std::atoi(field(i).ToUtf8().c_str()); };
  auto to_float = [&](int i) { return float(std::atof(field(i).ToUtf8().c_str())); };
  if (has(0) && !field(0).IsEmpty()) strNumberFormat = field(0);
  if (has(1)) nWidth = to_int(1);
  if (has(2)) nHeight = to_int(2);
  if (has(3)) bFullNames = to_int(3);
  if (has(4)) {
    // One quote is taken off each end independently. The length is checked again before the second
    // test because a title of a single quote is already empty by then.
    strRowTitle = field(4);
    if (strRowTitle.GetLength() && strRowTitle[0] == u'"') strRowTitle = strRowTitle.Mid(1);
    if (strRowTitle.GetLength() && strRowTitle[strRowTitle.GetLength() - 1] == u'"')
      strRowTitle = strRowTitle.Left(strRowTitle.GetLength() - 1);
  }
  if (has(5)) bUseTimeRange = to_int(5);
  if (has(6)) fTimeFrom = to_float(6);
  if (has(7)) fTimeTo = to_float(7);
  if (has(8)) bUseExportRange = to_int(8);
  if (has(9)) fExportFrom = to_float(9);
  if (has(10)) fExportTo = to_float(10);
  if (has(11)) bTranspose = to_int(11);
}

// Hook that lets the user adjust the export range. It gets the lowest and highest x and may change
// the last two values; FALSE cancels the export. While it is empty the range is used without
// asking.
std::function<BOOL(CWnd*, float, float, float*, float*)> CGraphTableDlg::s_askExportRange;

CGraphTableDlg::CGraphTableDlg(CObject* graph, const CString& settings, CWnd* parent)
    : CDialog(IDD, parent), m_pSource(graph) {
  // The template's grid is made by its class name.
  plat_register_grid_class();
  m_settings.Parse(settings);
  // The checkbox changes only this copy, which is the one that FillTable and the exports follow;
  // m_settings keeps the value it was opened with.
  m_bTranspose = m_settings.bTranspose;
}

CGraphTableDlg::~CGraphTableDlg() = default;

BOOL CGraphTableDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* grid = GetDlgItem(IDC_GRID)) m_pGrid = CGridCtrl::FromHandle(grid->GetSafeHwnd());
  if (CWnd* check = GetDlgItem(IDC_TRANSPOSE))
    check->SendMessage(BM_SETCHECK, m_bTranspose ? BST_CHECKED : BST_UNCHECKED);
  FillTable();
  if (m_pGrid) m_pGrid->AutoSizeColumns();
  // The size must be set before centring, since the centred position depends on it. The resize
  // also reaches Layout through WM_SIZE, by which time m_pGrid has been found.
  MoveWindow(0, 0, m_settings.nWidth, m_settings.nHeight);
  CenterWindow();
  return TRUE;
}

namespace {

// Falls back to two decimals when the format is refused, so 3.14159 becomes "3.14" and a cell is
// not left empty.
CString format_number(const CString& format, double value) {
  CString out;
  if (!FormatControlNumber(&out, format, value)) out.Format(u"%.2f", value);
  return out;
}

}  // namespace

// Rebuilds the whole grid. Each line is one pair of run and variable, and the first run's time
// points form the x header; transposing swaps rows and columns. The grid is cleared before the
// source is checked, so a graph that is no graph_table_source, or an empty run list, leaves no old
// data.
void CGraphTableDlg::FillTable() {
  if (!m_pGrid) return;
  auto* source = dynamic_cast<graph_table_source*>(m_pSource);
  m_pGrid->DeleteAllItems();
  if (!source) return;
  GRAPH_SETTINGS& g = source->TableSettings();
  CStringArray names, runs;
  source->ListTableVariables(names);
  GetRunList(&runs);
  if (runs.GetSize() == 0) return;
  // The first run supplies the x values for all lines. The same time range is applied here and to
  // each series below, so header and data cover the same span.
  CTrevikData xs(-1, RunFileName(runs[0]), g.strTimeBase, u"TIME", 0, 0);
  FetchTrevikData(&xs);
  if (m_settings.bUseTimeRange) xs.KeepTimeRange(m_settings.fTimeFrom, m_settings.fTimeTo);
  const int nx = xs.nPoints > 0 ? xs.nPoints : 0;
  // An upper limit, since names with their own file use only one line. With 2 runs and 3 names,
  // one of them such a name, 7 rows are made, 5 lines are filled and the end of the method trims
  // the grid to 6 rows.
  const int pairs = int(runs.GetSize() * names.GetSize());
  const bool t = m_bTranspose != 0;
  m_pGrid->SetRowCount(t ? nx + 1 : pairs + 1);
  m_pGrid->SetColumnCount(t ? pairs + 1 : nx + 1);
  m_pGrid->SetFixedRowCount(1);
  m_pGrid->SetFixedColumnCount(1);
  auto cell = [&](int line, int x, const CString& text) {
    // `line` counts the (run, series) pairs from 1, `x` the x values from 1.
    if (t)
      m_pGrid->SetItemText(x, line, text.GetString());
    else
      m_pGrid->SetItemText(line, x, text.GetString());
  };
  CStringArray x_texts;
  // Custom x texts may be fewer than the points; the rest of the header falls back to the
  // formatted time.
  if (!g.strCustomXTitle.IsEmpty()) BuildTimeSeriesTexts(&x_texts, RunFileName(runs[0]), nx, g.strCustomXTitle);
  for (int k = 0; k < nx; ++k)
    cell(0, k + 1, k < x_texts.GetSize() ? x_texts[k] : format_number(m_settings.strNumberFormat, xs.GetTime(k)));
  int line = 0;
  CStringArray shown_files;
  for (INT_PTR r = 0; r < runs.GetSize(); ++r) {
    for (INT_PTR s = 0; s < names.GetSize(); ++s) {
      CString file = RunFileName(runs[r]), variable = names[s];
      const int qdf = names[s].Find(u".qdf");
      // Splits a name that brings its own data file: the left part keeps ".qdf", and the right
      // part starts after one separator. Such a name does not depend on the run, and the skip
      // comes before the line count so that it leaves no gap.
      if (qdf >= 0) {
        file = names[s].Left(qdf + 4);
        variable = names[s].Mid(qdf + 5);
        if (r > 0) continue;  // shown once, at its first run
      }
      ++line;
      CString title;
      title.Format(u"%s, %s", variable.GetString(), file.GetString());
      CString shown = title;
      // A row title from the table settings wins. Without one, full names show "variable, file" as
      // built above, and otherwise the graph's custom series title is the template.
      if (m_settings.strRowTitle.IsEmpty()) {
        if (!m_settings.bFullNames) ExpandGraphSeriesText(title, &shown, g.strCustomSeriesTitle, 1);
      } else {
        ExpandGraphSeriesText(title, &shown, m_settings.strRowTitle, 1);
      }
      cell(line, 0, shown);
      CTrevikData data(-1, file, variable, u"TIME", 0, 0);
      FetchTrevikData(&data);
      if (m_settings.bUseTimeRange) data.KeepTimeRange(m_settings.fTimeFrom, m_settings.fTimeTo);
      for (int p = 0; p < data.nPoints; ++p) {
        const float time = data.GetTime(p);
        // A value earlier than the first x has no column and is dropped; this also protects the
        // lookup when there are no x values.
        if (nx == 0 || time < xs.GetTime(0)) continue;
        // Finds the interval that holds the time, its start included and its end not. With x at 0,
        // 1 and 2, a time of 1.5 goes under 1, and 2 or later goes under the last. If several
        // points share an interval, the last one written stays.
        int k = nx - 1;
        for (int j = 0; j + 1 < nx; ++j)
          if (xs.GetTime(j) <= time && time < xs.GetTime(j + 1)) {
            k = j;
            break;
          }
        cell(line, k + 1, format_number(m_settings.strNumberFormat, data.GetValue(p)));
      }
    }
  }
  // Lines left over by series shown once.
  if (t)
    m_pGrid->SetColumnCount(line + 1);
  else
    m_pGrid->SetRowCount(line + 1);
  m_pGrid->SetItemText(0, 0, g.strTimeBase.GetString());
  for (int r = 0; r < m_pGrid->GetRowCount(); ++r)
    for (int c = 0; c < m_pGrid->GetColumnCount(); ++c)
      m_pGrid->SetItemFormat(r, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Puts a tab before each cell, the first included, so every line starts with a tab;
// ExportRangeText puts tabs only between cells.
CString CGraphTableDlg::ExportAllText() const {
  CString text;
  if (!m_pGrid) return text;
  for (int r = 0; r < m_pGrid->GetRowCount(); ++r) {
    for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) text += u"\t" + CString(m_pGrid->GetItemText(r, c).c_str());
    text += u"\n";
  }
  return text;
}

// Exports the cells whose x lies within from and to, both ends included. The x is parsed from the
// header text, so the shown rounding decides: 2.999 displayed as "3.00" counts as 3. A header that
// is not a number counts as 0.
CString CGraphTableDlg::ExportRangeText(float from, float to) const {
  CString text;
  if (!m_pGrid) return text;
  auto x_of = [&](int r, int c) {
    float v = 0;
    std::sscanf(CString(m_pGrid->GetItemText(r, c).c_str()).ToUtf8().c_str(), "%f", &v);
    return v;
  };
  const int rows = m_pGrid->GetRowCount(), cols = m_pGrid->GetColumnCount();
  // With x across the top the filter works on columns. The header row goes through the same test
  // as the data rows, which keeps them aligned, and the row titles are always kept.
  if (!m_bTranspose) {
    for (int r = 0; r < rows; ++r) {
      text += m_pGrid->GetItemText(r, 0).c_str();
      for (int c = 1; c < cols; ++c) {
        const float x = x_of(0, c);
        if (from <= x && x <= to) text += u"\t" + CString(m_pGrid->GetItemText(r, c).c_str());
      }
      if (r + 1 < rows) text += u"\n";
    }
    return text;
  }
  for (int c = 0; c < cols; ++c) text += (c ? u"\t" : u"") + CString(m_pGrid->GetItemText(0, c).c_str());
  text += u"\n";
  for (int r = 1; r < rows; ++r) {
    const float x = x_of(r, 0);
    // With x down the side the filter works on whole rows, and the title row was already written
    // above without a test.
    if (!(from <= x && x <= to)) continue;
    for (int c = 0; c < cols; ++c) text += (c ? u"\t" : u"") + CString(m_pGrid->GetItemText(r, c).c_str());
    if (r + 1 < rows) text += u"\n";
  }
  return text;
}

// Replaces the clipboard contents with the text in the system ANSI code page, so characters that
// page lacks are not preserved.
BOOL CopyTextToClipboard(CWnd* owner, const CString& text) {
  if (!::OpenClipboard(owner ? owner->GetSafeHwnd() : HWND{})) {
    ::MessageBoxW(owner ? owner->GetSafeHwnd() : HWND{}, u"Failed to open clipboard!", u"", MB_OK);
    return FALSE;
  }
  ::EmptyClipboard();
  // The first call only measures. Since the length is passed explicitly, the count has no
  // terminator: "abc" gives 3 and needs a block of 4. The block is movable, as the clipboard
  // requires, and belongs to the system once handed over, so it is not freed here.
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size_t(n) + 1);
  if (block) {
    auto* bytes = static_cast<char*>(::GlobalLock(block));
    ::WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), bytes, n, nullptr, nullptr);
    bytes[n] = 0;
    ::GlobalUnlock(block);
    ::SetClipboardData(CF_TEXT, block);
  }
  ::CloseClipboard();
  return TRUE;
}

BOOL CGraphTableDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  switch (LOWORD(wparam)) {
    case IDC_EXPORT_ALL:
      CopyTextToClipboard(this, ExportAllText());
      return TRUE;
    case IDC_EXPORT_RANGE: {
      if (!m_pGrid) return TRUE;
      float from = 0, to = 0;
      // Index 0 holds the titles, so x values run from 1 to last, down the rows when transposed
      // and across the columns otherwise.
      const int last = m_bTranspose ? m_pGrid->GetRowCount() - 1 : m_pGrid->GetColumnCount() - 1;
      auto header = [&](int k) {
        float v = 0;
        const std::u16string s = m_bTranspose ? m_pGrid->GetItemText(k, 0) : m_pGrid->GetItemText(0, k);
        std::sscanf(CString(s.c_str()).ToUtf8().c_str(), "%f", &v);
        return v;
      };
      if (last >= 1) from = header(1), to = header(last);
      const float lowest = from, highest = to;
      // A preset range replaces the starting values, while lowest and highest still give the hook
      // the span actually shown in the grid.
      if (m_settings.bUseExportRange) from = m_settings.fExportFrom, to = m_settings.fExportTo;
      if (s_askExportRange && !s_askExportRange(this, lowest, highest, &from, &to)) return TRUE;
      CopyTextToClipboard(this, ExportRangeText(from, to));
      return TRUE;
    }
    case IDC_PRINT:
      if (m_pGrid) m_pGrid->Print(u"Graph Data");
      return TRUE;
    case IDC_TRANSPOSE:
      // The new state must be read before FillTable, which lays out the grid by it. The data is
      // fetched again too, so the columns need new widths.
      if (CWnd* check = GetDlgItem(IDC_TRANSPOSE)) m_bTranspose = check->SendMessage(BM_GETCHECK) == BST_CHECKED;
      FillTable();
      if (m_pGrid) m_pGrid->AutoSizeColumns();
      CenterWindow();
      return TRUE;
    default:
      return CDialog::OnCommand(wparam, lparam);
  }
}

void CGraphTableDlg::Layout(int cx, int cy) {
  // WM_SIZE can arrive while the window is being created, before OnInitDialog has found the grid.
  if (!m_pGrid) return;
  ::MoveWindow(m_pGrid->GetSafeHwnd(), 10, 10, cx - 20, cy - 55, TRUE);
  // The grid keeps a margin of 10 and leaves 55 below for the buttons. A client area of 400 by 300
  // gives a grid of 380 by 245 that ends at 255, with buttons from 265 to 290.
  const int buttons[] = {IDC_EXPORT_ALL, IDC_EXPORT_RANGE, IDC_PRINT};
  const int xs[] = {10, 95, 180};
  for (int i = 0; i < 3; ++i)
    if (CWnd* b = GetDlgItem(buttons[i])) b->MoveWindow(xs[i], cy - 35, 75, 25);
  if (CWnd* ok = GetDlgItem(IDOK)) ok->MoveWindow(cx - 85, cy - 35, 75, 25);
  if (CWnd* check = GetDlgItem(IDC_TRANSPOSE)) check->MoveWindow(264, cy - 29, 116, 14);
}

LRESULT CGraphTableDlg::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) Layout(LOWORD(lparam), HIWORD(lparam));
  return CDialog::WindowProc(message, wparam, lparam);
}
