/*
 * Maps each Insert command to the text, type code, maker and optional library test of one control
 * type, and answers lookups over that fixed table. A command is turned into a row by
 * FindInsertRow, the row is checked with IsInsertAvailable, and its make pointer then builds the
 * control at a point. The maker templates do not test the library themselves, so the check has to
 * come before the call. Rows are constant and static, so the pointers handed out stay valid while
 * the program runs.
 */
#include "ui/screens/insert_menu.h"

#include "ui/controls/animation/animation.h"
#include "ui/controls/check_button/check_button.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control_document.h"  // whole: its lists of controls are instantiated here
#include "ui/controls/control_services.h"
#include "ui/controls/custom_control/custom_control.h"
#include "ui/controls/drop_list/drop_list.h"
#include "ui/controls/edit_box/edit_box.h"
#include "ui/controls/group_box/group_box.h"
#include "ui/controls/group_box/radio_button.h"
#include "ui/controls/list_box/list_box.h"
#include "ui/controls/model_view/model_view.h"
#include "ui/controls/slider/slider.h"
#include "ui/controls/static_frame/static_frame.h"
#include "ui/controls/static_text/static_text.h"
#include "ui/controls/tab_control/tab_control.h"
#include "ui/controls/table/table.h"
#include "ui/controls/tool_view/tool_view.h"
#include "ui/graphs/delvo_graph.h"
#include "ui/graphs/graph_obj.h"

namespace {

// The graph command makes either kind of graph: the designer chooses.
CControl* new_graph(CPoint at) {
  // Any answer but Yes gives a CGraphObj. The table row says CTL_GRAPH in both cases, so the row's
  // type does not tell which class was made.
  if (ControlServices().MessageBox(u"New graph type?", u"", MB_YESNO) == IDYES) return new CDelvoGraph(at);
  return new CGraphObj(at);
}

// One row per insertable control type, in the Insert menu's order.
const insert_row kInsertRows[] = {
    {32800, u"&Animation", CTL_ANIMATION, placed<CAnimControl>, IsAnimationLibraryLoaded},
    {32801, u"&Button", CTL_COMMANDBTN, placed<CCommandBtn>, nullptr},
    {32802, u"C&heck Button", CTL_CHECKBUTTON, placed<CCheckButton>, nullptr},
    {32803, u"&Combo Box", CTL_DROPLIST, placed<CDropList>, nullptr},
    {32804, u"C&ustom Control", CTL_CUSTOM, placed<CCustomControl>, IsCustomLibraryLoaded},
    {32805, u"&Edit Box", CTL_EDITBOX, constructed<CEditBox>, nullptr},
    {32806, u"&Frame", CTL_STATICFRAME, placed<CStaticFrame>, nullptr},
    {32807, u"Gr&aph", CTL_GRAPH, new_graph, nullptr},
    {32808, u"&Group Box", CTL_GROUPBOX, placed<CGroupBox>, nullptr},
    {32809, u"V&iew", CTL_MODELVIEW, placed<CModel>, nullptr},
    {32810, u"&Radio Button", CTL_RADIOBUTTON, placed<CRadioButton>, nullptr},
    {32811, u"&Slider", CTL_SLIDER, constructed<CSlider>, nullptr},
    {32812, u"&Text", CTL_STATICTEXT, placed<CStaticText>, nullptr},
    {32813, u"&Trevik Tool", CTL_TREVIKTOOL, placed<CWBGraph>, nullptr},
    {32865, u"Tab C&ontrol", CTL_TABCONTROL, constructed<CTabControl>, nullptr},
    {32895, u"&List Box", CTL_LISTBOX, constructed<CDelvoListBox>, nullptr},
    {32896, u"Table", CTL_TABLE, constructed<CDelvoTableControl>, nullptr},
};

}  // namespace

// Searches instead of indexing because the command numbers have gaps: 32813 is followed by 32865.
// A number without a row, such as ID_INSERT_RETIRED (32867), gives null.
const insert_row* FindInsertRow(UINT command) {
  for (const insert_row& row : kInsertRows)
    if (row.command == command) return &row;
  return nullptr;
}

const insert_row* InsertRows(int* count) {
  // Computed from the array, so a new row is counted by itself; a null count is skipped.
  if (count) *count = int(sizeof kInsertRows / sizeof kInsertRows[0]);
  return kInsertRows;
}

// Accepts null, so the result of FindInsertRow can be passed straight in. A row without a library
// test counts as available.
BOOL IsInsertAvailable(const insert_row* row) { return row && (!row->available || row->available()); }
