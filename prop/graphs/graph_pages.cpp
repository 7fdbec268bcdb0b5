/*
 * Edits the settings records of the selected graph, chart graph or table through property pages.
 * LoadFromRecord copies a record into the page's controls; the command, notify and window handlers
 * write a user's change back into the record, usually followed by ApplyToControl. The pages hold
 * no record pointer: they fetch it again on each call by type number (6 graph, 20 table, 21 chart
 * graph), so a handler has to cope with getting null. The list page keeps list box entries and
 * record arrays in step index by index. The pages with numeric edits pass them through member
 * variables and UpdateData, and put the old values back when a check fails.
 */
#include "prop/graphs/graph_pages.h"

#include <cstdio>

#include "common/graph_settings.h"
#include "platform/chart/chart_editors.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/messages.h"
#include "platform/win32/updown.h"
#include "prop/commands/dialog_text.h"
#include "prop/graphs/graph_chart.h"
#include "prop/graphs/graph_settings_dlg.h"
#include "prop/pages/controls/parameter_dlgs.h"
#include "prop/pages/page_services.h"
#include "prop/sheet/prop_sheet.h"

using namespace graph_words;

namespace {

// The graph's record when a graph (6) or, with `chart_too`, a chart graph
// (21) is selected.
GRAPH_SETTINGS* graph(bool chart_too = false) {
  if (auto* g = GetTypedProps<GRAPH_SETTINGS>(6)) return g;
  // Without `chart_too` a selected chart graph gives null, so the pages that call graph() with no
  // argument do nothing for type 21.
  return chart_too ? GetTypedProps<GRAPH_SETTINGS>(21) : nullptr;
}

PROP_DELVOTABLE* table() { return GetTypedProps<PROP_DELVOTABLE>(20); }

// The text settings a new table row or format entry starts from: the
// control's first look's font.
const PROP_FONT* first_look_font() {
  // Two kinds of null can come out of here, no looks at all or a first look without a font;
  // callers test the result before copying from it.
  PROP_FILL* looks = GetControlAppearance();
  return looks ? looks[0].pFont : nullptr;
}

// Moves one pointer within the array; the object itself is neither copied nor freed. `to` is the
// index the item has afterwards, because the insertion happens after the removal: with A B C D,
// from 0 to 3 leaves B C D, and inserting at 3 gives B C D A.
template <class Array>
void move_item(Array& array, int from, int to) {
  auto* item = array[from];
  array.RemoveAt(from);
  array.InsertAt(to, item);
}

}  // namespace

// ---- "Parameters" --------------------------------------------------------------

int CPropGraph::OnAddedToSheet(int index) {
  if (m_nMode == 0 || m_nMode == 1) return SetTabCaption(index, u"Parameters");
  if (m_nMode == 2) return SetTabCaption(index, u"Formatting");
  return 0;
}

BOOL CPropGraph::OnInitDialog() {
  CBaseListPage::OnInitDialog();
  if (HWND list = ::GetDlgItem(m_hWnd, 1137)) {
    m_checks.SubclassWindow(list);
    // Rows are made 9 units taller than the height the list reports, so 16 would become 25.
    const LRESULT height = ::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    ::SendMessageW(list, LB_SETITEMHEIGHT, 0, height + 9);
  }
  FillComboFromList(this, 1156, graph_types);
  // Chart templates are neither loaded nor saved from here.
  ShowDlgItem(this, 1153, SW_HIDE);
  ShowDlgItem(this, 1159, SW_HIDE);
  // The two series lists share one place: the graph's shows until the
  // object's type picks one (a sheet made for a chart graph showed both
  // over each other before its object came).
  ShowDlgItem(this, 1356, SW_HIDE);
  return TRUE;
}

// Picks the list box in use: the check list for a graph, the plain list for everything else. All
// list access goes through this choice, so an index read from the list matches the rows
// LoadFromRecord put there.
int CPropGraph::CurrentList() const { return GetObjectType() == 6 ? 1137 : 1356; }

// Replaces the entry at `index`, or appends when `index` equals the present count. With three
// entries, index 1 deletes the old text and inserts the new one in its place, while index 3
// deletes nothing and adds a fourth. The box is set last because the insertion creates a fresh
// entry that does not carry the old check state.
void CPropGraph::SetItem(int index, const CString& text, int right_axis) {
  HWND list = ::GetDlgItem(m_hWnd, CurrentList());
  const int count = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  if (index < count) ::SendMessageW(list, LB_DELETESTRING, WPARAM(index), 0);
  ::SendMessageW(list, LB_INSERTSTRING, WPARAM(index), LPARAM(text.GetString()));
  if (CurrentList() == 1137) m_checks.SetCheck(index, right_axis ? BST_CHECKED : BST_UNCHECKED);
}

void CPropGraph::LoadFromRecord() {
  const int type = GetObjectType();
  // The code below uses table() and graph(true) without a null test, relying on this check of the
  // type.
  if (!m_hWnd || !GetControlTypeProps() || (type != 6 && type != 20 && type != 21)) return;
  const bool checks = type == 6;
  // (ShowDlgItem takes 1 for shown, 0 for hidden.)
  ShowDlgItem(this, 1137, checks ? 1 : 0);
  ShowDlgItem(this, 1356, checks ? 0 : 1);
  for (int id : {1156, 1220, 1352}) ShowDlgItem(this, id, type == 6 ? 1 : 0);
  HWND list = ::GetDlgItem(m_hWnd, CurrentList());
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // A table page shows its rows or its format entries according to the mode and returns here,
  // before the graph record is touched. The list was just emptied, so SetItem with rising indexes
  // only appends.
  if (type == 20) {
    SetItemText(1357, m_nMode == 2 ? u"Formatting:" : u"Loaded parameters:");
    PROP_DELVOTABLE* t = table();
    if (m_nMode == 1)
      for (int i = 0; i < t->arrRows.GetSize(); ++i) SetItem(i, TableRowDisplayName(*t->arrRows[i]), 0);
    if (m_nMode == 2)
      for (int i = 0; i < t->arrFormats.GetSize(); ++i) SetItem(i, TableFormatDisplayName(*t->arrFormats[i]), 0);
    return;
  }
  SetItemText(1357, type == 6 ? u"Loaded parameters (check box for right hand side axis):" : u"Active series:");
  GRAPH_SETTINGS* g = graph(true);
  ComboSelect(m_hWnd, 1156, g->nType);
  // The axis flag is passed for chart graphs too, but SetItem ignores it there since their list
  // has no boxes.
  for (int i = 0; i < g->arrSeries.GetSize(); ++i) SetItem(i, g->arrSeries[i]->strYParameter, g->arrSeries[i]->bRightAxis);
  SetItemText(1220, g->strFilename);
}

// Gives the length of the array behind the visible list. OnDelete and OnMove use it as the upper
// bound for a list index, so it has to choose between rows, formats and series in the same way
// they do.
int CPropGraph::Count() {
  if (PROP_DELVOTABLE* t = table()) return int(m_nMode == 2 ? t->arrFormats.GetSize() : t->arrRows.GetSize());
  if (GRAPH_SETTINGS* g = graph(true)) return int(g->arrSeries.GetSize());
  return 0;
}

BOOL CPropGraph::OnControlCommand(int id, int code, HWND) {
  if (code == BN_CLICKED) {
    switch (id) {
      case 1187: OnNew(); return TRUE;
      case 1186: OnDelete(); return TRUE;
      case 1188: OnMove(true); return TRUE;
      case 1189: OnMove(false); return TRUE;
      default: break;
    }
  }
  if ((id == 1137 || id == 1356) && code == LBN_DBLCLK) {
    OnEdit();
    return TRUE;
  }
  // The check list reports a toggled box with this code; the plain list 1356 has no boxes and is
  // not considered.
  if (id == 1137 && code == CLBN_CHKCHANGE) {
    OnCheckChange();
    return TRUE;
  }
  if (id == 1156 && code == CBN_SELCHANGE) {
    if (GRAPH_SETTINGS* g = graph(true)) {
      const int chosen = ComboSelection(m_hWnd, 1156);
      // The stored type is the position in graph_types, so the order of that list is part of the
      // record's meaning. A negative result means nothing is selected and leaves the type alone.
      if (chosen >= 0) g->nType = chosen;
      ApplyToControl();
    }
    return TRUE;
  }
  return FALSE;
}

// Adds a series, a table row or a format entry, depending on the selected object and the mode. The
// record's array grows only after the dialog ends with IDOK.
void CPropGraph::OnNew() {
  const int type = GetObjectType();
  if (GRAPH_SETTINGS* g = graph(true)) {
    CDlgDelvoGraphSettings dialog(g, type, nullptr, this);
    CKeepSheetShown keep;
    if (dialog.DoModal() == IDOK) {
      // The array size is read before Add, so it is the index the new series is about to get;
      // after Add it would be one too high. The record receives a clone because the dialog and its
      // row end with this block.
      SetItem(int(g->arrSeries.GetSize()), dialog.Row().strYParameter, dialog.Row().bRightAxis);
      g->arrSeries.Add(dialog.Row().Clone());
      ApplyToControl();
    }
  } else if (PROP_DELVOTABLE* t = table()) {
    const PROP_FONT* font = first_look_font();
    if (m_nMode == 1) {
      // The row is allocated before the dialog so that it can start with the control's first font.
      // On IDOK the table's array takes ownership of it; otherwise it is deleted below.
      auto* row = new PROP_DELVOTABLE_VALUES_ROW;
      // The comma operators tie all three assignments to the one `if`; splitting them with
      // semicolons would dereference a null font.
      if (font) row->clrFont = font->colour, row->bUseDefaultFont = font->bDefaultFont, row->lfFont = font->lf;
      CDlgDelvoTableSettings dialog(t, type, row, this);
      CKeepSheetShown keep;
      if (dialog.DoModal() == IDOK) {
        row->CopyFrom(dialog.m_row);
        SetItem(int(t->arrRows.GetSize()), TableRowDisplayName(*row), 0);
        t->arrRows.Add(row);
        ApplyToControl();
      } else {
        delete row;
      }
    } else if (m_nMode == 2) {
      // Ownership runs as for a values row: the array keeps the entry after IDOK, and any other
      // result deletes it.
      auto* entry = new PROP_DELVOTABLE_FORMAT;
      if (font) entry->clrFont = font->colour, entry->bUseDefaultFont = font->bDefaultFont, entry->lfFont = font->lf;
      CTableFormatDlg dialog(entry, this);
      CKeepSheetShown keep;
      if (dialog.DoModal() == IDOK) {
        dialog.SaveTo(entry);
        SetItem(int(t->arrFormats.GetSize()), TableFormatDisplayName(*entry), 0);
        t->arrFormats.Add(entry);
        ApplyToControl();
      } else {
        delete entry;
      }
    }
  }
  MarkScreenModified();
}

void CPropGraph::OnEdit() {
  // Edits the selected entry. The object already in the array is overwritten in place, so its
  // position and its pointer stay the same and only the list text has to be refreshed.
  const int type = GetObjectType();
  HWND list = ::GetDlgItem(m_hWnd, CurrentList());
  const int index = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
  // The sheet stays while the dialog is up: a sheet that hid itself under
  // its own dialog would be gone when the dialog closes.
  CKeepSheetShown keep;
  if (PROP_DELVOTABLE* t = table()) {
    // With no selection LB_GETCURSEL returns -1, which the `index >= 0` test stops before the
    // array is used.
    if (index >= 0 && m_nMode == 1 && index < t->arrRows.GetSize()) {
      PROP_DELVOTABLE_VALUES_ROW* row = t->arrRows[index];
      CDlgDelvoTableSettings dialog(t, type, row, this);
      if (dialog.DoModal() == IDOK) {
        // The dialog works on its own row, and the record's row takes the values only after IDOK,
        // so a cancelled edit leaves it as it was.
        row->CopyFrom(dialog.m_row);
        SetItem(index, TableRowDisplayName(*row), 0);
      }
    } else if (index >= 0 && m_nMode == 2 && index < t->arrFormats.GetSize()) {
      PROP_DELVOTABLE_FORMAT* entry = t->arrFormats[index];
      CTableFormatDlg dialog(entry, this);
      if (dialog.DoModal() == IDOK) {
        dialog.SaveTo(entry);
        SetItem(index, TableFormatDisplayName(*entry), 0);
      }
    }
    ApplyToControl();
  } else if (GRAPH_SETTINGS* g = graph(true)) {
    if (index >= 0 && index < g->arrSeries.GetSize()) {
      PROP_GRAPH_ROW* row = g->arrSeries[index];
      CDlgDelvoGraphSettings dialog(g, type, row, nullptr);
      if (dialog.DoModal() == IDOK) {
        row->CopyFrom(dialog.Row());
        SetItem(index, row->strYParameter, row->bRightAxis);
        ApplyToControl();
      }
    }
  }
  MarkScreenModified();
}

void CPropGraph::OnDelete() {
  HWND list = ::GetDlgItem(m_hWnd, CurrentList());
  const int index = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
  // The bound comes from the record, not from the list box, because the same index is used to
  // delete from the array.
  if (index >= 0 && index < Count()) {
    ::SendMessageW(list, LB_DELETESTRING, WPARAM(index), 0);
    if (PROP_DELVOTABLE* t = table()) {
      if (m_nMode == 2) {
        // The arrays hold owning raw pointers, so the object is deleted first and its slot removed
        // after; RemoveAt alone would drop the last pointer to it.
        delete t->arrFormats[index];
        t->arrFormats.RemoveAt(index);
      } else {
        delete t->arrRows[index];
        t->arrRows.RemoveAt(index);
      }
    } else if (GRAPH_SETTINGS* g = graph(true)) {
      delete g->arrSeries[index];
      g->arrSeries.RemoveAt(index);
    }
    ApplyToControl();
  }
  MarkScreenModified();
}

// Moves the selected entry one place, in the record and in the list alike, and selects it again at
// its new place so that repeated clicks keep moving the same entry.
void CPropGraph::OnMove(bool up) {
  HWND list = ::GetDlgItem(m_hWnd, CurrentList());
  const int i = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
  const int count = Count();
  if (i < 0 || i >= count) {
    MarkScreenModified();
    return;
  }
  // The ends wrap round. With four entries, moving up from 0 goes to 3 and moving down from 3 goes
  // to 0; a single entry has itself as target.
  const int target = up ? (i == 0 ? count - 1 : i - 1) : (i == count - 1 ? 0 : i + 1);
  // The text has to be read before the entry is deleted from the list below.
  const CString text = ListBoxText(list, i);
  int right_axis = 0;
  if (PROP_DELVOTABLE* t = table()) {
    if (m_nMode == 2) move_item(t->arrFormats, i, target);
    else move_item(t->arrRows, i, target);
  } else if (GRAPH_SETTINGS* g = graph(true)) {
    move_item(g->arrSeries, i, target);
    right_axis = g->arrSeries[target]->bRightAxis;
  }
  ::SendMessageW(list, LB_DELETESTRING, WPARAM(i), 0);
  ::SendMessageW(list, LB_INSERTSTRING, WPARAM(target), LPARAM(text.GetString()));
  // Deleting and inserting a list entry loses its check and shifts its neighbours, so all the
  // boxes are set again from the series, which are already in their new order.
  if (CurrentList() == 1137) {
    // The boxes follow their rows again.
    GRAPH_SETTINGS* g = graph();
    for (int k = 0; g && k < g->arrSeries.GetSize(); ++k)
      m_checks.SetCheck(k, g->arrSeries[k]->bRightAxis ? BST_CHECKED : BST_UNCHECKED);
    (void)right_axis;
  }
  ::SendMessageW(list, LB_SETCURSEL, WPARAM(target), 0);
  ApplyToControl();
  MarkScreenModified();
}

void CPropGraph::OnCheckChange() {
  GRAPH_SETTINGS* g = graph();
  if (!g) return;
  // Every box is read, not just the toggled one. This works because list entry i always stands for
  // series i.
  for (int i = 0; i < g->arrSeries.GetSize(); ++i) g->arrSeries[i]->bRightAxis = m_checks.GetCheck(i) == BST_CHECKED;
  ApplyToControl();
}

// ---- the chart component's editor ----------------------------------------------

bool ShowChartEditor(CWnd* page, bool chart_graph, const GRAPH_SETTINGS* g, bool runtime) {
  // Without a chart behind the selection no editor opens and the result is false, which callers
  // treat as no change.
  chart::CChartCtrl* chart = SelectedGraphChart();
  if (!chart) return false;
  CKeepSheetShown keep;
  if (chart_graph) chart->put(218, int32_t(0));
  chart::CChartEditor editor;
  editor.SetChartLink(chart->Link());
  // The designer edits everything; at run time the graph's four run-time
  // options decide what the user may do to its series (the rest greyed),
  // and its texts stay the designer's.
  editor.allow_add = !runtime || (g && g->bRTAdd);
  // At run time a null `g` refuses the action instead of being dereferenced: the `g &&` test comes
  // before the option is read.
  editor.allow_delete = !runtime || (g && g->bRTDelete);
  editor.allow_change = !runtime || (g && g->bRTChange);
  editor.allow_clone = !runtime || (g && g->bRTClone);
  editor.show_chart_group = !runtime;
  editor.ShowModal(page ? page->GetSafeHwnd() : nullptr);
  // The result reports whether the chart was changed, not how the editor was closed; callers apply
  // the settings only on true.
  return editor.changed;
}

// ---- "Advanced 1" --------------------------------------------------------------

BOOL CPropGraphAdv1::OnInitDialog() {
  // The up-down control gets the edit as its buddy and the range 1 to 20. The range has to agree
  // with the check in DoDataExchange, or the arrows could reach a width that is then refused.
  CBasePage::OnInitDialog();
  ::SendDlgItemMessageW(m_hWnd, 1145, UDM_SETBUDDY, WPARAM(::GetDlgItem(m_hWnd, 1144)), 0);
  ::SendDlgItemMessageW(m_hWnd, 1145, UDM_SETRANGE32, 1, 20);
  return TRUE;
}

// All three numbers travel together, so an unreadable line width also makes UpdateData fail for
// the two axis values. The range check must directly follow the exchange of the width it belongs
// to.
void CPropGraphAdv1::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1144, m_nLineWidth);
  DDV_MinMaxInt(dx, m_nLineWidth, 1, 20);
  DDX_Text(dx, 1151, m_fConversion);
  DDX_Text(dx, 1146, m_fStart);
}

void CPropGraphAdv1::LoadFromRecord() {
  GRAPH_SETTINGS* g = graph();
  if (!m_hWnd || !g) return;
  SetCheck(1141, g->bRTAdd);
  SetCheck(1143, g->bRTChange);
  SetCheck(1142, g->bRTClone);
  SetCheck(1157, g->bRTDelete);
  SetCheck(1149, g->bAutoScale);
  SetCheck(1160, g->bShowOneRun);
  SetCheck(1154, g->bBarBorders);
  SetCheck(1161, g->bShowWorkbenchVariable);
  SetCheck(1330, g->bAutoAxisTitles);
  SetCheck(1331, g->bClipStackedNegatives);
  SetItemText(1140, g->strTimeBase);
  m_nLineWidth = g->nDefaultLineWidth;
  m_fConversion = g->fXAxisConvert;
  m_fStart = g->fXAxisOffset;
  // At run time the four run-time options are greyed, so a user cannot grant himself the editing
  // rights that ShowChartEditor takes from them.
  const BOOL runtime = GetPropSheet() && GetPropSheet()->m_bRuntimeMode;
  for (int id : {1141, 1143, 1142, 1157}) EnableItem(id, !runtime);
  // This writes the three numeric members into their edits, so it has to come after they are set
  // from the record.
  UpdateData(FALSE);
}

void CPropGraphAdv1::TakeLineWidth() {
  GRAPH_SETTINGS* g = graph();
  if (!g) return;
  // The exchange can store the new number in the member before the range check rejects it. With 3
  // kept and 25 typed, the member may already be 25 when UpdateData fails; putting 3 back and
  // writing it out restores the edit as well.
  const int kept = m_nLineWidth;
  if (UpdateData(TRUE)) {
    g->nDefaultLineWidth = m_nLineWidth;
    ApplyToControl();
  } else {
    m_nLineWidth = kept;
    UpdateData(FALSE);
  }
}

BOOL CPropGraphAdv1::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  if (header && header->idFrom == 1145 && header->code == UDN_DELTAPOS) {
    const BOOL r = CBasePage::OnNotify(wparam, lparam, result);
    TakeLineWidth();
    return r;
  }
  return CBasePage::OnNotify(wparam, lparam, result);
}

BOOL CPropGraphAdv1::OnControlCommand(int id, int code, HWND) {
  GRAPH_SETTINGS* g = graph();
  if (code == BN_CLICKED) {
    // Entry k here belongs to entry k of run_time_ids, so the two arrays must keep the same order.
    // The pointers are null without a graph, which is why `g` is tested before one is written
    // through.
    BOOL* run_time[] = {g ? &g->bRTAdd : nullptr, g ? &g->bRTChange : nullptr, g ? &g->bRTClone : nullptr,
                        g ? &g->bRTDelete : nullptr};
    const int run_time_ids[] = {1141, 1143, 1142, 1157};
    for (int k = 0; k < 4; ++k)
      if (id == run_time_ids[k]) {
        // The option is only stored, with no ApplyToControl; ShowChartEditor reads it from the
        // record when the editor is opened at run time.
        if (g) *run_time[k] = IsChecked(id);
        return TRUE;
      }
    // Maps each check box to its field through a member pointer. A box added here also needs a
    // SetCheck line in LoadFromRecord to show the stored value.
    const std::pair<int, BOOL GRAPH_SETTINGS::*> flags[] = {
        {1149, &GRAPH_SETTINGS::bAutoScale},    {1160, &GRAPH_SETTINGS::bShowOneRun},
        {1330, &GRAPH_SETTINGS::bAutoAxisTitles}, {1161, &GRAPH_SETTINGS::bShowWorkbenchVariable},
        {1154, &GRAPH_SETTINGS::bBarBorders},   {1331, &GRAPH_SETTINGS::bClipStackedNegatives}};
    for (const auto& [flag_id, field] : flags)
      if (id == flag_id) {
        if (g) {
          g->*field = IsChecked(id);
          ApplyToControl();
        }
        return TRUE;
      }
    if (id == 1138 && g) {
      CKeepSheetShown keep;
      CParameterDlg dialog(this, 5, 0);
      dialog.m_strName = g->strTimeBase;
      if (dialog.DoModal() == IDOK) {
        g->strTimeBase = dialog.m_strName;
        SetItemText(1140, g->strTimeBase);
        ApplyToControl();
      }
      return TRUE;
    }
    if (id == 1139 && g) {
      const BOOL runtime = GetPropSheet() && GetPropSheet()->m_bRuntimeMode;
      if (ShowChartEditor(this, false, g, runtime)) ApplyToControl();
      return TRUE;
    }
  }
  // The numbers are taken when the edit loses the focus rather than on each key, so a half-typed
  // value is not checked.
  if (code == EN_KILLFOCUS && g) {
    if (id == 1144) {
      TakeLineWidth();
      return TRUE;
    }
    if (id == 1151 || id == 1146) {
      if (UpdateData(TRUE)) {
        // UpdateData has read all three edits, but only the one that lost the focus is written to
        // the record.
        if (id == 1151) g->fXAxisConvert = m_fConversion;
        else g->fXAxisOffset = m_fStart;
        ApplyToControl();
      } else {
        m_fConversion = g->fXAxisConvert;
        m_fStart = g->fXAxisOffset;
        UpdateData(FALSE);
      }
      return TRUE;
    }
  }
  return FALSE;
}

// ---- "Advanced 2" --------------------------------------------------------------

void CPropGraphAdv2::LoadFromRecord() {
  GRAPH_SETTINGS* g = graph();
  if (!m_hWnd || !g) return;
  // FillComboFromList empties the combo first, so a reload does not double the words, and the
  // selection has to be set after the filling.
  FillComboFromList(this, 1280, data_label_styles);
  FillComboFromList(this, 1334, values_at_time);
  SetCheck(1279, g->bShowDataLabels);
  ComboSelect(m_hWnd, 1280, g->nDataLabelStyle);
  SetCheck(1410, g->bReverseSeries);
  SetCheck(1412, g->bReverseRuns);
  SetCheck(1470, g->bRadarOption);
  CString time;
  time.Format(u"%g", double(g->fDisplayTime));
  SetItemText(1335, time);
  ComboSelect(m_hWnd, 1334, g->nDisplayTimeMode);
}

BOOL CPropGraphAdv2::OnControlCommand(int id, int code, HWND) {
  GRAPH_SETTINGS* g = graph();
  if (!g) return FALSE;
  if (id == 1279 && code == BN_CLICKED) {
    g->bShowDataLabels = IsChecked(1279);
    ApplyToControl();
    MarkScreenModified();
    return TRUE;
  }
  if (id == 1280 && code == CBN_SELCHANGE) {
    g->nDataLabelStyle = ComboSelection(m_hWnd, 1280);
    ApplyToControl();
    MarkScreenModified();
    return TRUE;
  }
  if (id == 1334 && code == CBN_SELCHANGE) {
    g->nDisplayTimeMode = ComboSelection(m_hWnd, 1334);
    // The time edit is usable only for choice 3, the custom time; the other choices leave its
    // stored value in the record.
    EnableItem(1335, g->nDisplayTimeMode == 3);
    ApplyToControl();
    return TRUE;
  }
  if (id == 1335 && code == EN_CHANGE) {
    float value = 0;
    // This runs on each change of the text. sscanf reads a leading number, so "12abc" gives 12,
    // while empty text or "abc" matches nothing and stores 0.
    if (std::sscanf(ItemText(1335).ToUtf8().c_str(), "%f", &value) != 1) value = 0;
    g->fDisplayTime = value;
    ApplyToControl();
    return TRUE;
  }
  const std::pair<int, BOOL GRAPH_SETTINGS::*> flags[] = {{1410, &GRAPH_SETTINGS::bReverseSeries},
                                                          {1412, &GRAPH_SETTINGS::bReverseRuns},
                                                          {1470, &GRAPH_SETTINGS::bRadarOption}};
  for (const auto& [flag_id, field] : flags)
    if (id == flag_id && code == BN_CLICKED) {
      g->*field = IsChecked(id);
      ApplyToControl();
      return TRUE;
    }
  return FALSE;
}

// ---- "Titles" ------------------------------------------------------------------

void CPropGraphAdv3::LoadFromRecord() {
  GRAPH_SETTINGS* g = graph();
  if (!m_hWnd || !g) return;
  SetItemText(1338, g->strCustomXTitle);
  SetItemText(1326, g->strCustomSeriesTitle);
  SetItemText(1526, g->strTitleTemplate);
  SetItemText(1359, u"Custom Series Titles");
  SetItemText(1358, u"Custom X axis labels");
}

BOOL CPropGraphAdv3::OnControlCommand(int id, int code, HWND) {
  if (code != EN_CHANGE || (id != 1338 && id != 1326 && id != 1526)) return FALSE;
  if (GRAPH_SETTINGS* g = graph()) {
    // The conditional yields a reference to one of the three strings, so the assignment below
    // writes straight into the record. The early return has already excluded other ids, which
    // makes the title template the only one left for the last branch.
    CString& field = id == 1338 ? g->strCustomXTitle : id == 1326 ? g->strCustomSeriesTitle : g->strTitleTemplate;
    field = ItemText(id);
  }
  ApplyToControl();
  MarkScreenModified();
  return TRUE;
}

// ---- "Sensitivity" -------------------------------------------------------------

namespace {
// Index k ties together a picker, the edit in bound_edits, and the record's band colour and
// percentage: k = 1 is picker 1418 with edit 1428. The picker ids are unevenly spaced, so they
// cannot be computed from k.
constexpr int bound_pickers[8] = {1416, 1418, 1420, 1422, 1424, 1425, 1426, 1427};
constexpr int bound_edits[8] = {1415, 1428, 1429, 1430, 1431, 1432, 1433, 1434};
// The position in this table is the index into arrSeriesColours, and it does not follow the ids:
// 1379 stands third, before 1374. Sorting the table would assign stored colours to other pickers.
constexpr int colour_pickers[16] = {1371, 1372, 1379, 1374, 1376, 1381, 1383, 1387,
                                    1385, 1386, 1388, 1389, 1390, 1393, 1396, 1399};
}  // namespace

BOOL CPropGraphAdv4::OnInitDialog() {
  CBasePage::OnInitDialog();
  for (int k = 0; k < 8; ++k)
    if (HWND item = ::GetDlgItem(m_hWnd, bound_pickers[k])) {
      m_pickers[k].SubclassWindow(item);
      m_pickers[k].SetDefaultText(u"");
    }
  return TRUE;
}

// Each bound has to lie between 0 and 100. When one fails, bounds before it may already have been
// overwritten in the members, so TakeBounds reloads all eight from the record.
void CPropGraphAdv4::DoDataExchange(CDataExchange* dx) {
  for (int k = 0; k < 8; ++k) {
    DDX_Text(dx, bound_edits[k], m_fBounds[k]);
    DDV_MinMaxFloat(dx, m_fBounds[k], 0.0f, 100.0f);
  }
}

void CPropGraphAdv4::LoadFromRecord() {
  GRAPH_SETTINGS* g = graph();
  if (!m_hWnd || !g) return;
  // Colours and bounds are shown for every graph type but can be edited only for the sensitivity
  // type.
  const BOOL sensitivity = g->nType == GRAPH_SENSITIVITY;
  for (int k = 0; k < 8; ++k) {
    m_pickers[k].SetColour(g->arrBandColours[k]);
    m_fBounds[k] = g->arrBandPercent[k];
    EnableItem(bound_pickers[k], sensitivity);
    EnableItem(bound_edits[k], sensitivity);
  }
  SetCheck(1435, g->bShowBandLines);
  UpdateData(FALSE);
}

// Writes the bounds as a whole: one bad edit stops all eight, and the colours with them.
void CPropGraphAdv4::TakeBounds() {
  GRAPH_SETTINGS* g = graph();
  if (!g) return;
  if (!UpdateData(TRUE)) {
    // Nothing is written: the record keeps every bound.
    for (int k = 0; k < 8; ++k) m_fBounds[k] = g->arrBandPercent[k];
    UpdateData(FALSE);
    return;
  }
  for (int k = 0; k < 8; ++k) {
    g->arrBandPercent[k] = m_fBounds[k];
    const COLORREF c = m_pickers[k].GetColour();
    // A plain colour fits in 24 bits. Values above that, such as CLR_DEFAULT (0xFF000000), are no
    // RGB colour, so the stored one is kept.
    if (c <= 0xFFFFFF) g->arrBandColours[k] = c;
  }
  ApplyToControl();
}

BOOL CPropGraphAdv4::OnControlCommand(int id, int code, HWND) {
  GRAPH_SETTINGS* g = graph();
  if (!g) return FALSE;
  if (id == 1435 && code == BN_CLICKED) {
    g->bShowBandLines = IsChecked(1435);
    ApplyToControl();
    return TRUE;
  }
  if (code == EN_KILLFOCUS)
    for (int edit : bound_edits)
      if (edit == id) {
        TakeBounds();
        return TRUE;
      }
  return FALSE;
}

LRESULT CPropGraphAdv4::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // The sheet is held open while a picker's list is down and released when it closes, so the two
    // calls have to stay paired.
    case WM_PICKER_DROPDOWN: PropKeepShown(true); return 0;
    case WM_PICKER_CLOSEUP: PropKeepShown(false); return 0;
    case WM_PICKER_CHOSEN:
      // While the page is being loaded a choice is ignored, because TakeBounds would read partly
      // filled controls back into the record.
      if (!Loading()) TakeBounds();
      return 0;
    default: return CBasePage::WindowProc(message, wparam, lparam);
  }
}

// ---- "Colours" -----------------------------------------------------------------

BOOL CPropGraphColours::OnInitDialog() {
  CBasePage::OnInitDialog();
  for (int k = 0; k < 16; ++k)
    if (HWND item = ::GetDlgItem(m_hWnd, colour_pickers[k])) {
      m_pickers[k].SubclassWindow(item);
      m_pickers[k].SetDefaultText(u"");
    }
  return TRUE;
}

void CPropGraphColours::LoadFromRecord() {
  GRAPH_SETTINGS* g = graph();
  if (!m_hWnd || !g) return;
  SetCheck(1369, g->bDefaultColours);
  for (int k = 0; k < 16; ++k) {
    m_pickers[k].SetColour(g->arrSeriesColours[k]);
    // The pickers are greyed while the default colours are in use, yet they still show the stored
    // ones, which remain in the record for when the box is cleared.
    EnableItem(colour_pickers[k], !g->bDefaultColours);
  }
  EnableItem(1369, TRUE);
}

BOOL CPropGraphColours::OnControlCommand(int id, int code, HWND) {
  if (id != 1369 || code != BN_CLICKED) return FALSE;
  if (GRAPH_SETTINGS* g = graph()) {
    g->bDefaultColours = IsChecked(1369);
    for (int picker : colour_pickers) EnableItem(picker, !g->bDefaultColours);
  }
  return TRUE;
}

// The chosen message carries the colour in wparam and the picker's id in lparam. Only that
// picker's entry is written, unlike the sensitivity page, which reads all its pickers again.
LRESULT CPropGraphColours::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PICKER_DROPDOWN: PropKeepShown(true); return 0;
    case WM_PICKER_CLOSEUP: PropKeepShown(false); return 0;
    case WM_PICKER_CHOSEN:
      if (!Loading())
        if (GRAPH_SETTINGS* g = graph())
          for (int k = 0; k < 16; ++k)
            if (colour_pickers[k] == int(lparam) && COLORREF(wparam) <= 0xFFFFFF) {
              g->arrSeriesColours[k] = COLORREF(wparam);
              ApplyToControl();
            }
      return 0;
    default: return CBasePage::WindowProc(message, wparam, lparam);
  }
}

// ---- the chart graph's "Graph" -------------------------------------------------

void CPropDelvoGraph::LoadFromRecord() {
  // The record is fetched as type 21 directly, since graph() without its argument looks only for
  // type 6.
  GRAPH_SETTINGS* g = GetTypedProps<GRAPH_SETTINGS>(21);
  if (!m_hWnd || !g) return;
  // The choice is the graph's own, as on the graph control's page: it is
  // shown and kept, and the custom time is usable for "Custom".
  FillComboFromList(this, 1334, values_at_time);
  ComboSelect(m_hWnd, 1334, g->nDisplayTimeMode);
  CString time;
  time.Format(u"%g", double(g->fDisplayTime));
  SetItemText(1335, time);
  EnableItem(1335, g->nDisplayTimeMode == 3);
}

BOOL CPropDelvoGraph::OnControlCommand(int id, int code, HWND) {
  GRAPH_SETTINGS* g = GetTypedProps<GRAPH_SETTINGS>(21);
  if (!g) return FALSE;
  if (id == 1474 && code == BN_CLICKED) {
    // Only a change is applied and makes the screen modified: a look at the
    // editor is no reason to ask whether to save.
    const BOOL runtime = GetPropSheet() && GetPropSheet()->m_bRuntimeMode;
    if (ShowChartEditor(this, true, g, runtime)) {
      ApplyToControl();
      MarkScreenModified();
    }
    return TRUE;
  }
  // Both controls share this branch, so choosing another mode also takes the time now in the edit.
  if ((id == 1334 && code == CBN_SELCHANGE) || (id == 1335 && code == EN_CHANGE)) {
    if (id == 1334) {
      const int chosen = ComboSelection(m_hWnd, 1334);
      if (chosen >= 0) g->nDisplayTimeMode = chosen;
      EnableItem(1335, g->nDisplayTimeMode == 3);
    }
    float value = 0;
    // Text that does not start with a number leaves the last time in place: clearing an edit that
    // held 2.5 keeps 2.5. The graph's own page stores 0 in that case.
    if (std::sscanf(ItemText(1335).ToUtf8().c_str(), "%f", &value) == 1) g->fDisplayTime = value;
    ApplyToControl();
    MarkScreenModified();
    return TRUE;
  }
  return FALSE;
}
