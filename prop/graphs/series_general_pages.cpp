// The pages that say what a series plots: parameters, runs, subscripts and
// series type; titles and labels; the sensitivity bounds; stacking.
#include "common/general_container.h"
#include "platform/chart/chart_ctrl.h"
#include "prop/commands/command_types.h"
#include "prop/graphs/format_pages.h"
#include "prop/graphs/graph_chart.h"
#include "prop/graphs/graph_settings_dlg.h"
#include "prop/pages/page_services.h"

using namespace graph_words;

namespace {

// UpdateControlStates writes this text into the row itself and not just into the combo box, so
// changing the wording also changes what is stored for a series.
constexpr const char16_t* WORKBENCH_VARIABLE = u"Trevik's workbench variable";

void fill_variables(CWnd* page, int id) {
  if (HWND combo = ::GetDlgItem(page->GetSafeHwnd(), id))
    FillVariableCombo(page, static_cast<CComboBox*>(CWnd::FromHandle(combo)), 0);
}

}  // namespace

// ---- General -------------------------------------------------------------------

CDlgGraphRowGeneral_01::CDlgGraphRowGeneral_01(PROP_GRAPH* graph, int object_type, PROP_GRAPH_ROW* row, CWnd* parent)
    : CGraphFormatPage(193, parent), m_pGraph(graph), m_nObjectType(object_type), m_pRow(row) {
  ComboText(1522, &row->strYParameter);
  Check(1574, &row->bShowWorkbenchVariable);
  ComboText(1525, &row->strYParameter2);
  Check(1575, &row->bShowWorkbenchVariable2);
  List(1751, &row->nPlotOrder, plot_orders);
  ComboText(1577, &row->strXParameter);
  List(1520, &row->nGraphRuns, graph_runs);
  Int(1528, &row->nRunToShow, 0, 0, 0, false);
  Text(1523, &row->strRunName, false);
  List(1524, &row->nSubscriptExpansion, subscript_expansion);
  List(1767, &row->nSeriesMode, series_modes, false);
  Button(1789, [this] {
    // Target 8 is the choice preselected in the dialog. CopyLabel counts its line lists from 6, so
    // 8 - 6 = 2 picks arrSubFooterText unless the user chooses another target.
    CDlgGraphCopyLabelTo dlg(m_pGraph, u"Showing values at time = @GRAPHTIME@", 8, this);
    dlg.DoModal();
  });
}

BOOL CDlgGraphRowGeneral_01::OnInitDialog() {
  // The base fills the lists and runs the first exchange: the variable lists
  // and the series types are filled before it.
  CDelvoGraphDialog::OnInitDialog();
  // OnSeriesType returns at once while this flag is clear, so filling the lists cannot retype the
  // row.
  m_bInitialised = FALSE;
  fill_variables(this, 1522);
  fill_variables(this, 1525);
  fill_variables(this, 1577);
  if (m_pRow->strYParameter.IsEmpty()) ::SendDlgItemMessageW(m_hWnd, 1522, CB_SETCURSEL, 0, 0);
  // The default goes into the row, so opening the page is enough to give a series with no X
  // parameter the value Time.
  if (m_pRow->strXParameter.IsEmpty()) m_pRow->strXParameter = u"Time";
  HWND types = ::GetDlgItem(m_hWnd, 1543);
  ::SendMessageW(types, CB_RESETCONTENT, 0, 0);
  if (m_nObjectType == 6) {
    for (const char16_t* name : {u"Line", u"Vertical Bar", u"Pie"}) ::SendMessageW(types, CB_ADDSTRING, 0, LPARAM(name));
  } else {
    // The codes have gaps, so a list position cannot stand for a type: in an unsorted list 32 sits
    // at position 10 and 1000 at 11. Each code is therefore kept as item data, at the position
    // CB_ADDSTRING returned.
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 32, 1000}) {
      const int at = int(::SendMessageW(types, CB_ADDSTRING, 0, LPARAM(SeriesTypeName(code))));
      ::SendMessageW(types, CB_SETITEMDATA, WPARAM(at), LPARAM(code));
    }
  }
  CGraphFormatPage::OnInitDialog();
  return TRUE;
}

// The series type is exchanged here and the bound controls by the base, because its value is item
// data and not a list position. For object type 6 the names carry no data, and saving stores type
// 0 whatever is selected. For other objects an empty selection keeps the stored type.
BOOL CDlgGraphRowGeneral_01::ExchangeData(BOOL save) {
  HWND types = ::GetDlgItem(m_hWnd, 1543);
  if (save) {
    const int at = int(::SendMessageW(types, CB_GETCURSEL, 0, 0));
    if (m_nObjectType == 6) m_pRow->nSeriesType = 0;
    else if (at >= 0) m_pRow->nSeriesType = int(::SendMessageW(types, CB_GETITEMDATA, WPARAM(at), 0));
  } else if (m_nObjectType != 6) {
    const CString name = SeriesTypeName(m_pRow->nSeriesType);
    int found = -1;
    const int count = int(::SendMessageW(types, CB_GETCOUNT, 0, 0));
    // A type without a name, or one that is not in the list, leaves found at -1, which clears the
    // selection.
    for (int i = 0; i < count && found < 0 && !name.IsEmpty(); ++i)
      if (int(::SendMessageW(types, CB_GETITEMDATA, WPARAM(i), 0)) == m_pRow->nSeriesType) found = i;
    ::SendMessageW(types, CB_SETCURSEL, WPARAM(found), 0);
  }
  return CGraphFormatPage::ExchangeData(save);
}

void CDlgGraphRowGeneral_01::UpdateControlStates() {
  PROP_GRAPH_ROW& r = *m_pRow;
  const bool older = m_nObjectType == 6;
  if (older) EnableAll({1543, 1574, 1577}, FALSE);
  // With the workbench box ticked, its variable replaces the chosen parameter and the exchange
  // then shows it. The base version is called directly, so the series type list is not reselected.
  if (r.bShowWorkbenchVariable2) {
    r.strYParameter2 = WORKBENCH_VARIABLE;
    CGraphFormatPage::ExchangeData(FALSE);
  }
  if (r.bShowWorkbenchVariable) {
    r.strYParameter = WORKBENCH_VARIABLE;
    CGraphFormatPage::ExchangeData(FALSE);
  }
  EnableAll({1217, 1522}, !r.bShowWorkbenchVariable);
  EnableAll({1530, 1531, 1520}, TRUE);
  // The run number (1528) belongs to choice 1 and the run name (1523) to choice 2; 0 and 3 need
  // neither.
  switch (r.nGraphRuns) {
    case 1: EnableAll({1532, 1528}, TRUE), EnableAll({1534, 1523}, FALSE); break;
    case 2: EnableAll({1532, 1528}, FALSE), EnableAll({1534, 1523}, TRUE); break;
    case 0:
    case 3: EnableAll({1532, 1528, 1534, 1523}, FALSE); break;
    default: break;
  }
  EnableAll({1533, 1537, 1524}, !older);
  const int t = r.nSeriesType;
  // Of the types offered in the list, 1, 2 and 5 are the ones without an X parameter. The same
  // three get the series mode list enabled at the end.
  const bool has_x = t == 0 || t == 3 || t == 4 || t == 6 || t == 7 || t == 8 || t == 9 || t == 10 || t == 32 ||
                     t == 1000;
  Enable(1221, has_x);
  // The X list follows its label, except that it stays off for the older
  // graph control.
  Enable(1577, has_x && !older);
  const bool high_low = t == 32;
  EnableAll({1575, 1525, 1827}, high_low);
  SetText(1217, high_low ? u"Y axis \"high\" parameter :" : u"Y axis parameter :");
  SetText(1827, high_low ? u"Y axis \"low\" parameter :" : u"Y axis parameter :");
  if (t == 1 || t == 2 || t == 5) EnableAll({1766, 1767}, TRUE);
}

BOOL CDlgGraphRowGeneral_01::OnCommand(WPARAM wparam, LPARAM lparam) {
  // A non-zero lparam means the message came from a control and not from a menu or accelerator.
  // These two lists are taken before the base handler because their choice can change more of the
  // row than one field.
  if (lparam && HIWORD(wparam) == CBN_SELCHANGE) {
    if (LOWORD(wparam) == 1543) {
      OnSeriesType();
      return TRUE;
    }
    if (LOWORD(wparam) == 1767) {
      OnSeriesMode();
      return TRUE;
    }
  }
  return CGraphFormatPage::OnCommand(wparam, lparam);
}

// The exchange has to come first, since the control states and SetSeriesType read the new type
// from the row. The notification goes last so that it covers the settings SetSeriesType has reset.
// m_pRow is used after RebuildPages, so this page must survive the rebuild.
void CDlgGraphRowGeneral_01::OnSeriesType() {
  if (!m_bInitialised) return;
  ExchangeData(TRUE);
  UpdateControlStates();
  if (m_pSettings) m_pSettings->RebuildPages();
  SetSeriesType(*m_pRow, m_pRow->nSeriesType, m_pGraph);
  NotifySettingsChanged();
}

void CDlgGraphRowGeneral_01::OnSeriesMode() {
  // The mode is tested in the row, so it must be committed first. The marks are changed after that
  // commit and need a notification of their own.
  CommitChanges();
  if (m_pRow->nSeriesMode == 1 && !m_pRow->marks.symbol.bVisible) {
    m_pRow->marks.style.bVisible = 1;
    NotifySettingsChanged();
  }
}

// With a null graph, or one without a chart, the row still gets its type and point defaults; the
// stack and legend changes are skipped.
void SetSeriesType(PROP_GRAPH_ROW& row, int type, PROP_GRAPH* graph) {
  row.nSeriesType = type;
  row.point.SetDefaults(type);
  if (!graph || !graph->pChart) return;
  switch (type) {
    case 1: row.stack.Init(4, 0, 0, 0); break;
    case 2: row.stack.Init(0, 1, 0, 0); break;
    case 5:
      // The screen's chart lists values in its legend from now on, and is
      // drawn again for the display to show it.
      if (chart::CChartCtrl* chart = SelectedGraphChart()) {
        chart->object(15).put(10, int32_t(2));
        chart->Repaint();
      }
      break;
    default: break;
  }
}

// ---- Extra ---------------------------------------------------------------------

CDlgGraphRowGeneral_02::CDlgGraphRowGeneral_02(PROP_GRAPH*, PROP_GRAPH_ROW* row, CWnd* parent)
    : CGraphFormatPage(569, parent) {
  Text(1749, &row->strXOffset);
  Text(1481, &row->strXMultiplier);
  Text(1338, &row->strCustomXLabels);
  Text(1339, &row->strCustomPointLabel);
  Text(1521, &row->strCustomTitle, false);
}

// ---- series General ------------------------------------------------------------

CDlgGraphSeriesGeneral::CDlgGraphSeriesGeneral(PROP_GRAPH_SERIES_GENERAL* g, CWnd* parent)
    : CGraphFormatPage(557, parent) {
  Check(1642, &g->bShowInLegend);
  List(1647, &g->nCursor, cursors);
  Int(1658, &g->nDepth, 1648, 0, 50);
  Check(1649, &g->bAutoDepth);
  ComboText(1650, &g->strValueFormat, &number_formats);
  Text(1653, &g->strPercentFormat);
  List(1645, &g->nHorizAxis, horiz_axes);
  Check(1643, &g->bXDateTime);
  List(1646, &g->nVertAxis, vert_axes);
  Check(1644, &g->bYDateTime);
  List(1654, &g->nSort, sort_orders);
}

// ---- Sensitivity ---------------------------------------------------------------

CDlgGraphSeriesSensitivity::CDlgGraphSeriesSensitivity(PROP_GRAPH_ROW* row, CWnd* parent)
    : CGraphFormatPage(586, parent) {
  // The three tables run in step with the band arrays: i = 1 ties colour button 1418, edit 1428
  // and spin 1235 to arrBandColours[1] and arrBandPercent[1]. The ids are unevenly spaced, so they
  // cannot be computed from i.
  static constexpr int colours[8] = {1416, 1418, 1420, 1422, 1424, 1425, 1426, 1427};
  static constexpr int edits[8] = {1415, 1428, 1429, 1430, 1431, 1432, 1433, 1434};
  static constexpr int spins[8] = {1684, 1235, 1685, 1686, 1687, 1688, 1689, 1690};
  for (int i = 0; i < 8; ++i) {
    Colour(colours[i], &row->arrBandColours[i]);
    Int(edits[i], &row->arrBandPercent[i], spins[i], 0, 100);
  }
}

// ---- Bounds --------------------------------------------------------------------

CDlgGraphBounds::CDlgGraphBounds(PROP_GRAPH*, PROP_GRAPH_ROW* row, CWnd* parent)
    : CGraphFormatPage(554, parent), m_pRow(row) {
  Check(1567, &row->bShowBounds);
  Int(1601, &row->nBoundsTransparency);
  List(1568, &row->nBoundsBrushStyle, fill_patterns);
  Check(1573, &row->bDefaultBoundsFill);
  Colour(1541, &row->clrBoundsFill);
  List(1605, &row->nUpperBoundType, bound_types);
  Text(1603, &row->strUpperBoundPercent);
  List(1569, &row->nUpperBoundStyle, pen_styles, false);
  Check(1575, &row->bDefaultUpperColour);
  Colour(1544, &row->clrUpperBound);
  Int(1615, &row->nUpperLineWidth);
  List(1612, &row->nLowerBoundType, bound_types);
  Text(1608, &row->strLowerBoundPercent);
  List(1580, &row->nLowerBoundStyle, pen_styles, false);
  Check(1586, &row->bDefaultLowerColour);
  Colour(1547, &row->clrLowerBound);
  Int(1613, &row->nLowerLineWidth);
}

void CDlgGraphBounds::UpdateControlStates() {
  const PROP_GRAPH_ROW& r = *m_pRow;
  const BOOL s = r.bShowBounds;
  // The show box stays usable even with the bounds off, or they could not be turned on again from
  // here.
  Enable(1567, TRUE);
  EnableAll({1570, 1568, 1571, 1569, 1602, 1601, 1573, 1575, 1606, 1605, 1604, 1603, 1607}, s);
  Enable(1541, s && !r.bDefaultBoundsFill);
  Enable(1544, s && !r.bDefaultUpperColour);
  EnableAll({1581, 1580, 1586, 1611, 1612, 1609, 1608, 1610, 1539, 1549, 1616, 1615, 1614, 1613}, s);
  Enable(1547, s && !r.bDefaultLowerColour);
  // These two lines must follow the block switches above, which also cover 1607 and 1610, and
  // narrow them to bound type 2. With bounds shown and type 1, 1607 is first enabled and then
  // disabled.
  Enable(1607, r.nUpperBoundType == 2 ? s : FALSE);
  Enable(1610, r.nLowerBoundType == 2 ? s : FALSE);
}

// ---- Stack ---------------------------------------------------------------------

CDlgGraphSeriesStack::CDlgGraphSeriesStack(PROP_GRAPH_SERIES_STACK* stack, CWnd* parent)
    : CGraphFormatPage(572, parent), m_pStack(stack) {
  List(1764, &stack->nStack, stack_modes);
  Check(1679, &stack->bUseOrigin);
  Double(1766, &stack->dOrigin, 1685, 0, 100);
  Int(1765, &stack->nStackGroup, 1684, 0, 100);
}

void CDlgGraphSeriesStack::UpdateControlStates() {
  // The group number can be edited for stacking modes 2 and 3 alone.
  EnableAll({1765, 1684}, m_pStack->nStack == 2 || m_pStack->nStack == 3);
  EnableAll({1766, 1685}, m_pStack->bUseOrigin);
}

// ---- Copy label to -------------------------------------------------------------

CDlgGraphCopyLabelTo::CDlgGraphCopyLabelTo(PROP_GRAPH* graph, const CString& label, int target, CWnd* parent)
    : CDelvoGraphDialog(220, parent), m_pGraph(graph), m_strLabel(label), m_nTarget(target) {}

BOOL CDlgGraphCopyLabelTo::OnInitDialog() {
  CDelvoGraphDialog::OnInitDialog();
  ::SetDlgItemTextW(m_hWnd, 1791, m_strLabel);
  // The targets are added before the selection is made, as CB_SETCURSEL on an empty list selects
  // nothing. Their order has to match the numbering in CopyLabel.
  AppendComboWords(this, 1790, label_targets);
  ::SendDlgItemMessageW(m_hWnd, 1790, CB_SETCURSEL, WPARAM(m_nTarget), 0);
  return TRUE;
}

BOOL CDlgGraphCopyLabelTo::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == 1793 && HIWORD(wparam) == BN_CLICKED) {
    HWND edit = ::GetDlgItem(m_hWnd, 1791);
    const int length = ::GetWindowTextLengthW(edit);
    CString label;
    ::GetWindowTextW(edit, label.GetBuffer(length + 1), length + 1);
    label.ReleaseBuffer();
    // With no target selected this is -1, which CopyLabel ignores. The dialog stays open after a
    // copy, so one label can go to several places.
    const int target = int(::SendDlgItemMessageW(m_hWnd, 1790, CB_GETCURSEL, 0, 0));
    if (m_pGraph) CopyLabel(*m_pGraph, label, target);
    return TRUE;
  }
  if (LOWORD(wparam) == IDOK && HIWORD(wparam) == 0) {
    // "Dismiss" is the dialog's OK.
    EndDialog(IDOK);
    return TRUE;
  }
  return CDelvoGraphDialog::OnCommand(wparam, lparam);
}

// Targets 0 to 5 are axis captions of one string each. Targets 6 to 10 are lists of lines, shifted
// down by 6, so 9 is lists[3], the footer. Other numbers change nothing.
void CDlgGraphCopyLabelTo::CopyLabel(PROP_GRAPH& g, const CString& label, int target) {
  CString* captions[6] = {&g.strAxisCaptionLeft,  &g.strAxisCaptionRight,      &g.strAxisCaptionTop,
                          &g.strAxisCaptionBottom, &g.strAxisCaptionDepthRight, &g.strAxisCaptionDepthTop};
  CStringArray* lists[5] = {&g.arrTitleText, &g.arrSubTitleText, &g.arrSubFooterText, &g.arrFooterText,
                            &g.arrLegendTitleText};
  if (target >= 0 && target < 6) {
    *captions[target] = label;
  } else if (target >= 6 && target < 11) {
    CStringArray& lines = *lists[target - 6];
    // A text of A, carriage return, newline, B is cut at the newline, and the loop below trims the
    // return from the first piece, which leaves the lines A and B.
    SplitUnquoted(label, u'\n', &lines);
    // A multi-line edit ends its lines with a carriage return as well.
    for (int i = 0; i < lines.GetSize(); ++i)
      if (!lines[i].IsEmpty() && lines[i][lines[i].GetLength() - 1] == u'\r') lines[i] = lines[i].Left(lines[i].GetLength() - 1);
  }
}
