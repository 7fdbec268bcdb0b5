/*
 * Lets the user edit one command at a time in a modal dialog. A dialog takes the command's text or
 * number in its constructor, shows it in OnInitDialog, brings the user's choice back into its
 * members through OnOK, OnCommand or DoDataExchange, and writes those members out in GetCommand,
 * where Type marks the kind of command. Lists that depend on the project are filled through
 * PropRequest, fixed ones from tables here. Table positions double as command numbers in places,
 * so their order matters.
 */
#include "prop/commands/basic_command_dlgs.h"

#include <cstdlib>

#include "common/general_container.h"
#include "platform/framework/afx_dataexchange.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "prop/commands/dialog_text.h"
#include "prop/pages/page_services.h"

namespace {

// Conversion stops at the first character that is no digit, so trailing text does no harm:
// 250,%.1f> gives 250. Text without a leading number gives 0.
int leading_int(const CString& text, int from) {
  const std::string s = text.Mid(from).ToUtf8();
  return int(std::strtol(s.c_str(), nullptr, 10));
}

}  // namespace

// ---- the control chooser ------------------------------------------------------

BOOL CIDChooserDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  GENERALCONTAINER request;
  request.pName = CWnd::FromHandle(::GetDlgItem(m_hWnd, 1243));
  request.pData = m_pParentWnd;
  // No entries are added here: the request carries the combo box in pName and the parent window in
  // pData, and the kind selects which controls are wanted.
  PropRequest(112, m_nKind, &request);
  return TRUE;
}

void CIDChooserDlg::OnOK() {
  // Copied into a member because ChooseControlId asks for the ID after DoModal has returned, when
  // the window can no longer be read.
  m_strChosen = ComboSelectedText(m_hWnd, 1243);
  CBaseCmdDlg::OnOK();
}

// Searching from the end lets the name before the ID contain commas itself: Pump, left,17 gives
// 17.
int IdAfterLastComma(const CString& text) {
  const int comma = text.ReverseFind(u',');
  if (comma < 0) return 0;
  return leading_int(text, comma + 1);
}

int CIDChooserDlg::ChosenId() const { return IdAfterLastComma(m_strChosen); }

// On Cancel *id keeps its old value. On OK it is always written, and becomes 0 when the chosen
// entry has no comma.
bool ChooseControlId(int kind, CWnd* parent, int* id) {
  CIDChooserDlg chooser(kind, parent);
  if (chooser.DoModal() != IDOK) return false;
  *id = chooser.ChosenId();
  return true;
}

// ---- External -----------------------------------------------------------------

namespace {
const char16_t* const external_functions[] = {
    u"Display DataCentre Dialog",    u"Display External Function Version", u"Display Game Recorder Dialog",
    u"Display Memfile Tools Dialog", u"Edit model.ini",                    u"Map DDE Settings"};
}  // namespace

BOOL CExternalDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  for (const char16_t* f : external_functions) ComboAdd(m_hWnd, 1207, f);
  // Text that matches no entry is replaced by the first one. The member changes along with the
  // combo box, because no selection message is relied on to update it before GetCommand.
  if (ComboSelectText(m_hWnd, 1207, m_strText) < 0) {
    m_strText = external_functions[0];
    ComboSelect(m_hWnd, 1207, 0);
  }
  return TRUE;
}

BOOL CExternalDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == 1207 && HIWORD(wparam) == CBN_SELCHANGE) {
    m_strText = ComboSelectedText(m_hWnd, 1207);
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CExternalDlg::GetCommand(COMMAND* command) {
  command->nSubType = 0;
  command->strCmd = m_strText;
  command->Type = 0;
}

// ---- Process ------------------------------------------------------------------

BOOL CProcessDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  SetDlgText(m_hWnd, 1196, m_strText);
  if (HWND edit = ::GetDlgItem(m_hWnd, 1196)) {
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  }
  // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
  // default control.
  return FALSE;
}

void CProcessDlg::OnOK() {
  m_strText = DlgText(m_hWnd, 1196);
  CBaseCmdDlg::OnOK();
}

void CProcessDlg::GetCommand(COMMAND* command) {
  command->nSubType = 0;
  command->strCmd = m_strText;
  command->Type = 4;
}

// ---- Simulation ---------------------------------------------------------------

namespace {
struct simulation_action {
  int radio;
  const char16_t* text;
};
// The position plus one is the action number that goes into nSubType, so reordering the rows would
// change what existing commands mean. Radio button 1202 is at index 2 and therefore action 3,
// "stop". The loops and range checks below use the count 6 directly.
constexpr simulation_action simulation_actions[6] = {{1199, u"continue"},      {1201, u"run"},
                                                     {1202, u"stop"},          {1210, u"continue game"},
                                                     {1211, u"run game"},      {1213, u"start flexitune"}};
}  // namespace

const char16_t* CSimulationDlg::ActionText(int action) {
  return action >= 1 && action <= 6 ? simulation_actions[action - 1].text : u"";
}

BOOL CSimulationDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  // An action outside the table falls back to 1, so one button is checked from the start.
  if (m_nAction < 1 || m_nAction > 6) m_nAction = 1;
  for (int i = 0; i < 6; ++i)
    ::CheckDlgButton(m_hWnd, simulation_actions[i].radio, i + 1 == m_nAction ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

BOOL CSimulationDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (HIWORD(wparam) == BN_CLICKED)
    for (int i = 0; i < 6; ++i)
      if (simulation_actions[i].radio == LOWORD(wparam)) {
        m_nAction = i + 1;
        // Sets all six buttons by hand, leaving just the clicked one checked whatever grouping the
        // template gives them.
        for (int j = 0; j < 6; ++j)
          ::CheckDlgButton(m_hWnd, simulation_actions[j].radio, j == i ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
      }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CSimulationDlg::GetCommand(COMMAND* command) {
  command->nSubType = m_nAction;
  command->strCmd = ActionText(m_nAction);
  command->Type = 5;
}

// ---- Subscript grid -----------------------------------------------------------

CSubscriptDlg::CSubscriptDlg(const CString& text, CWnd* parent) : CBaseCmdDlg(168, parent) {
  // Takes apart the form that Text() builds. Flow<400,250,%.1f> gives the name Flow, width 400,
  // height 250 and, from the digit after the dot, 1 decimal. Text that does not end in > or has no
  // < is taken whole as the name, and the sizes keep their defaults, as do the height and decimals
  // when no comma follows the width.
  if (text.IsEmpty()) return;
  if (text[text.GetLength() - 1] != u'>') {
    m_strName = text;
    return;
  }
  const int open = text.ReverseFind(u'<');
  if (open < 0) {
    m_strName = text;
    return;
  }
  m_strName = text.Left(open);
  m_nWidth = leading_int(text, open + 1);
  const int comma = text.Find(u',', open + 1);
  if (comma >= 0) m_nHeight = leading_int(text, comma + 1);
  const int dot = comma >= 0 ? text.Find(u'.', comma + 1) : -1;
  if (dot >= 0) m_nDecimals = leading_int(text, dot + 1);
}

// The doubled percent sign yields a literal one, so 1 decimal is written as %.1f inside the
// brackets.
CString CSubscriptDlg::Text() const {
  CString text;
  text.Format(u"%s<%d,%d,%%.%df>", m_strName.GetString(), m_nWidth, m_nHeight, m_nDecimals);
  return text;
}

BOOL CSubscriptDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  GENERALCONTAINER request;
  request.pData = CWnd::FromHandle(::GetDlgItem(m_hWnd, 1125));
  PropRequest(103, 6, &request);
  // A name missing from the list gives way to the first entry. Only when there is no entry to
  // select is the name itself put into the box.
  if (ComboSelectText(m_hWnd, 1125, m_strName) < 0) {
    ComboSelect(m_hWnd, 1125, 0);
    if (ComboSelection(m_hWnd, 1125) < 0) SetDlgText(m_hWnd, 1125, m_strName);
  }
  return TRUE;
}

// Each range check directly follows the exchange of its own field, because a failed check returns
// the focus to the field exchanged last.
void CSubscriptDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1171, m_nWidth);
  DDV_MinMaxInt(dx, m_nWidth, 200, 1000);
  DDX_Text(dx, 1170, m_nHeight);
  DDV_MinMaxInt(dx, m_nHeight, 145, 1000);
  DDX_Text(dx, 1169, m_nDecimals);
  DDV_MinMaxInt(dx, m_nDecimals, 0, 4);
}

void CSubscriptDlg::OnOK() {
  // The name is not part of DoDataExchange, so it is fetched separately here.
  m_strName = DlgText(m_hWnd, 1125);
  CBaseCmdDlg::OnOK();
}

void CSubscriptDlg::GetCommand(COMMAND* command) {
  command->nSubType = 0;
  command->strCmd = Text();
  command->Type = 6;
}

// ---- Menu ---------------------------------------------------------------------

namespace {
struct menu_entry {
  const char16_t* text;
  int action;
};
// SEPARATOR has to stay last, since EntryOf returns the last index for an unknown number: 57607
// gives entry 4, 12345 gives entry 8. The combo box index is used as the table index, so the box
// must keep the entries in this order.
constexpr menu_entry menu_entries[] = {{u"About Delvo...", 57664}, {u"Exit", 57665},         {u"Help Index...", 57670},
                                       {u"Open Project...", 57601}, {u"Print...", 57607},    {u"Print Setup...", 57606},
                                       {u"Status bar", 59393},      {u"Toolbar", 59392},     {u"SEPARATOR", -1}};
constexpr int menu_entry_count = int(sizeof menu_entries / sizeof menu_entries[0]);
}  // namespace

int CMenuDlg::EntryOf(int action) {
  for (int i = 0; i < menu_entry_count; ++i)
    if (menu_entries[i].action == action) return i;
  return menu_entry_count - 1;
}

int CMenuDlg::ActionOf(int entry) {
  return entry >= 0 && entry < menu_entry_count ? menu_entries[entry].action : -1;
}

BOOL CMenuDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  for (const menu_entry& e : menu_entries) ComboAdd(m_hWnd, 1216, e.text);
  ComboSelect(m_hWnd, 1216, EntryOf(m_nAction));
  return TRUE;
}

void CMenuDlg::OnOK() {
  // With nothing selected the index is negative, and ActionOf turns that into -1, the same number
  // as a separator.
  m_nAction = ActionOf(ComboSelection(m_hWnd, 1216));
  CBaseCmdDlg::OnOK();
}

void CMenuDlg::GetCommand(COMMAND* command) {
  command->nSubType = m_nAction;
  command->Type = 11;
}

// ---- Script -------------------------------------------------------------------

BOOL CScriptDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, 1218);
  // The list is disabled when the request reports no entries or fails. The current script is still
  // shown, as its text is set afterwards.
  if (PropRequest(102, 1, reinterpret_cast<void*>(list)) <= 0 && list) ::EnableWindow(list, FALSE);
  SetDlgText(m_hWnd, 1218, m_strText);
  return TRUE;
}

void CScriptDlg::OnOK() {
  m_strText = DlgText(m_hWnd, 1218);
  CBaseCmdDlg::OnOK();
}

void CScriptDlg::GetCommand(COMMAND* command) {
  command->nSubType = 0;
  command->strCmd = m_strText;
  command->Type = 12;
}

// ---- View ---------------------------------------------------------------------

namespace {
const char16_t* const view_commands[] = {u"Next",           u"Previous",        u"Select",         u"Zoom in",
                                         u"Zoom out",       u"Show Behavior ON", u"Show Behavior OFF", u"Show Hidden +",
                                         u"Show Hidden -",  u"Flexitune Visible ON", u"Flexitune Visible OFF",
                                         u"Run Visible"};
}  // namespace

CViewDlg::CViewDlg(const COMMAND& command, CWnd* parent) : CBaseCmdDlg(169, parent) {
  // nSubType counts from 1, the entry from 0. Only entry 2, Select, has two numbers in its text:
  // 3,1042 means view 3 and ID 1042. For the other entries the text is the ID alone, and the view
  // number stays 1.
  m_nEntry = command.nSubType - 1;
  if (m_nEntry == 2) {
    m_nView = leading_int(command.strCmd, 0);
    const int comma = command.strCmd.Find(u',');
    if (comma >= 0) m_nViewId = leading_int(command.strCmd, comma + 1);
  } else {
    m_nViewId = leading_int(command.strCmd, 0);
  }
}

BOOL CViewDlg::OnInitDialog() {
  for (const char16_t* c : view_commands) ComboAdd(m_hWnd, 1172, c);
  CBaseCmdDlg::OnInitDialog();
  ComboSelect(m_hWnd, 1172, m_nEntry);
  // The view number only matters to Select, so its field is closed for the other entries;
  // OnCommand repeats this on each change of selection.
  if (HWND number = ::GetDlgItem(m_hWnd, 1174)) ::EnableWindow(number, m_nEntry == 2);
  return TRUE;
}

void CViewDlg::DoDataExchange(CDataExchange* dx) {
  // Without a model there are no views; the number is checked only when
  // the model has views to choose from.
  const int views = PropRequest(104, 19, nullptr);
  ::SetDlgItemInt(m_hWnd, 1099, UINT(views), TRUE);
  DDX_Text(dx, 1174, m_nView);
  if (views > 0) DDV_MinMaxInt(dx, m_nView, 1, views);
  DDX_Text(dx, 1173, m_nViewId);
}

BOOL CViewDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == 1172 && HIWORD(wparam) == CBN_SELCHANGE) {
    m_nEntry = ComboSelection(m_hWnd, 1172);
    if (HWND number = ::GetDlgItem(m_hWnd, 1174)) ::EnableWindow(number, m_nEntry == 2);
    return TRUE;
  }
  if (LOWORD(wparam) == 1239 && HIWORD(wparam) == BN_CLICKED) {
    int id = m_nViewId;
    if (ChooseControlId(3, this, &id)) {
      // The edit box has to change with the member, because the next saving exchange reads the ID
      // back from the box and would otherwise restore the old one. Cancel leaves both as they
      // were.
      m_nViewId = id;
      ::SetDlgItemInt(m_hWnd, 1173, UINT(id), TRUE);
    }
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CViewDlg::OnOK() {
  m_nEntry = ComboSelection(m_hWnd, 1172);
  CBaseCmdDlg::OnOK();
}

// Mirrors the constructor: Select with view 3 and ID 1042 gives subtype 3 and 3,1042, while Next
// gives subtype 1 and just 1042.
void CViewDlg::GetCommand(COMMAND* command) {
  command->nSubType = m_nEntry + 1;
  command->Type = 9;
  if (m_nEntry == 2) {
    command->strCmd.Format(u"%d,%d", m_nView, m_nViewId);
  } else {
    command->strCmd.Format(u"%d", m_nViewId);
  }
}
