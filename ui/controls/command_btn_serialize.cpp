// The command button's part of the screen file: the current look record,
// the older forms it replaced, and the records of the oldest files with
// their single command code.
#include "common/delvo_utilities.h"
#include "common/stored_bounds.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control_notify.h"

namespace {

// A command list's count comes from the file: each command takes at least
// twelve bytes, so a count past the data is refused before the loop.
int ReadCommandCount(CArchive& ar) {
  int count = 0;
  ar >> count;
  // A negative count is refused before the cast below, which would turn -1 into the largest 64-bit
  // number. For a good count the check asks for twelve bytes apiece: 100 commands need 1200 bytes.
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  ar.CheckRemaining(static_cast<ULONGLONG>(count), 12);
  return count;
}

}  // namespace

// The record carries no field names or lengths, so the writing and reading halves must list the
// same fields in the same order. A new field has to go into both, with a test of version or build
// on the reading side; otherwise the fields after it are read from the wrong place.
void CCommandBtn::SerializeLook(PROP_COMMANDBTN& r, CArchive& ar, int version, int build) {
  if (ar.IsStoring()) {
    ar << r.bContinueIfFalse << r.bHideFrame << r.bFlat << static_cast<DWORD>(r.clrOverrideText);
    ar << r.strHoverSound << r.strOnClickSound << static_cast<DWORD>(r.clrOverrideBack);
    ar << r.bOverRideText << r.bOverRideBackCol << r.bUseBitmaps << r.bRounded;
    ar << r.nBitmapBtnPressedStyle << r.nBitmapBtnAlignment;
    ar << r.strBitmapDefault << r.strBitmapHover << r.strBitmapExtra;
    ar << static_cast<DWORD>(r.clrExtra1) << static_cast<DWORD>(r.clrExtra2);
    ar << r.strExtra1 << r.strExtra2 << r.strExtra3;
    ar << r.bStretchBitmaps << r.bShowFailureMessage << r.nCornerSize << r.nTextAlignH << r.nTextAlignV;
    ar << static_cast<int>(r.commands.GetSize());
    for (INT_PTR i = 0; i < r.commands.GetSize(); ++i) r.commands[i].Serialize(ar);
    return;
  }
  DWORD c1 = 0, c2 = 0;
  // Colours travel as DWORD in both directions; c1 is a carrier used again for the next colour, so
  // it must be copied out before the following read.
  ar >> r.bContinueIfFalse >> r.bHideFrame >> r.bFlat >> c1;
  r.clrOverrideText = c1;
  ar >> r.strHoverSound >> r.strOnClickSound >> c1;
  r.clrOverrideBack = c1;
  ar >> r.bOverRideText >> r.bOverRideBackCol >> r.bUseBitmaps >> r.bRounded;
  ar >> r.nBitmapBtnPressedStyle >> r.nBitmapBtnAlignment;
  ar >> r.strBitmapDefault >> r.strBitmapHover >> r.strBitmapExtra;
  ar >> c1 >> c2;
  r.clrExtra1 = c1;
  r.clrExtra2 = c2;
  ar >> r.strExtra1 >> r.strExtra2 >> r.strExtra3;
  ar >> r.bStretchBitmaps >> r.bShowFailureMessage;
  // The stored flag is still read, to keep the archive in step, and then replaced by 1. Coming
  // from Serialize this concerns builds 433 to 445.
  if (version >= 51 && build < 446) r.bShowFailureMessage = 1;
  ar >> r.nCornerSize >> r.nTextAlignH >> r.nTextAlignV;
  const int count = ReadCommandCount(ar);
  for (int i = 0; i < count; ++i) {
    COMMAND command;
    command.Serialize(ar);
    // Commands are added behind what the list already holds, so reading expects an empty list.
    r.commands.Add(command);
  }
}

void CCommandBtn::Serialize(CArchive& ar) {
  CControlText::Serialize(ar);
  if (ar.IsStoring()) {
    SerializeLook(m_cmd, ar, CONTROL_FILE_VERSION, CONTROL_FILE_BUILD);
    return;
  }
  const int version = m_prop.nFileVersion;
  const int build = m_prop.nBuild;
  // Records below version 20 have no such part; SerializeLegacy reads their layout.
  if (version < 20) return;
  if (version >= 51 && build >= 433) {
    SerializeLook(m_cmd, ar, version, build);
    return;
  }
  // From here on the older form is read, which grew field by field. Each condition states from
  // which version or build a field is in the file; a wrong one shifts what is read after it.
  PROP_COMMANDBTN& r = m_cmd;
  DWORD colour = 0;
  // Version 21 build 4 has these two fields, version 21 build 3 does not.
  if (version > 21 || (version == 21 && build > 3)) {
    ar >> r.bHideFrame >> colour;
    r.clrOverrideText = colour;
  }
  if (version >= 23) ar >> r.bFlat;
  ar >> r.bContinueIfFalse;
  const int count = ReadCommandCount(ar);
  for (int i = 0; i < count; ++i) {
    COMMAND command;
    command.Serialize(ar);
    // Older files numbered the command types differently.
    if (build <= 17 && version >= 23) {
      // The two renumberings exclude each other: as separate steps, 8 first, an old 8 would run on
      // to 10.
      if (command.Type == 9) {
        command.Type = 10;
      } else if (command.Type == 8) {
        command.Type = 9;
      }
    }
    // This follows the step above, and both can apply: in a version 23, build 10 file a stored 8
    // becomes 9 there and 10 here. Types 0 to 2 keep their numbers.
    if (build < 32 && version <= 23 && command.Type > 2) command.Type += 1;
    r.commands.Add(command);
  }
  if (version >= 50) ar >> r.strHoverSound;
  if (version >= 51 && build >= 204) {
    DWORD back = 0, extra1 = 0, extra2 = 0;
    ar >> r.strOnClickSound >> back >> r.bOverRideText >> r.bOverRideBackCol;
    r.clrOverrideBack = back;
    ar >> r.strBitmapDefault >> r.strBitmapHover >> r.strBitmapExtra;
    ar >> r.strExtra1 >> r.strExtra2 >> r.strExtra3;
    ar >> r.bUseBitmaps >> r.bRounded >> r.nBitmapBtnPressedStyle >> r.nBitmapBtnAlignment >> r.bStretchBitmaps;
    ar >> r.bShowFailureMessage;
    // The value is read to move past it and then overruled, as SerializeLook does for builds
    // before 446.
    r.bShowFailureMessage = 1;
    ar >> r.nCornerSize >> extra1 >> extra2;
    r.clrExtra1 = extra1;
    r.clrExtra2 = extra2;
  } else {
    // These files hold no override flag, so it is derived from the colour: 0xFF000000 means no
    // override, another value turns it on.
    r.bOverRideText = r.clrOverrideText != 0xFF000000 ? 1 : 0;
    // DrawBorder looks at bHideFrame for flat buttons alone, so a hidden frame needs the flat look
    // to have an effect.
    if (r.bHideFrame == 1) r.bFlat = 1;
  }
  if (version >= 51 && build >= 296) {
    ar >> r.nTextAlignH >> r.nTextAlignV;
  } else {
    // Zero is the centred case in DrawCaption, both across and down.
    r.nTextAlignH = r.nTextAlignV = 0;
  }
  // Reached by version 51 and up with builds 332 to 432, since later builds have returned above.
  if (version >= 51 && build >= 332) SerializeReservedLists(ar);
}

// Turns an old command code and its text into a COMMAND that DoCommand can run. strCmd starts as
// the whole text and stays so unless a case replaces it. An unknown code gives type -1, which
// DoCommand answers with -1 and no action.
COMMAND CCommandBtn::ConvertLegacyCommand(int code, const CString& text_in, BOOL mini_screen) {
  COMMAND c;
  c.strCmd = text_in;
  CString text = text_in;
  // Splits at the first comma: "Zoom In, x" gives sub type 4 and the text "x". Without a comma, or
  // with one at the very start, cmd is left as it was. It reads the captured text, so a case may
  // shorten that beforehand.
  auto parse_keyword = [&](COMMAND& cmd, bool graph) {
    const int comma = text.Find(u',');
    if (comma <= 0) return;
    CString keyword = text.Left(comma);
    CString rest = text.Mid(comma + 1);
    rest.TrimLeft();
    if (graph) {
      // This keyword leaves the graph type altogether: the command becomes type 7 with a fixed
      // text, and what followed the comma is dropped.
      if (keyword.CompareNoCase(u"Set Graph Runs") == 0) {
        cmd.Type = 7;
        cmd.strCmd = u"SPECIAL>LOADRUN|?";
        return;
      }
      struct kw {
        const char16_t* word;
        int sub;
      };
      static const kw words[] = {
          {u"Properties", 10}, {u"Settings", 12},  {u"Time Interval", 15}, {u"Variable", 7},
          {u"Export", 0},      {u"Load", 1},       {u"OnlyShowVar", 2},    {u"FirstPage", 3},
          {u"LastPage", 4},    {u"NextPage", 5},   {u"PreviousPage", 6},   {u"VariableAdd", 7},
          {u"VariableRemove", 8}, {u"RemoveAll", 30}, {u"Print", 9},       {u"Save", 11},
          {u"Table", 13},      {u"SetTimeBase", 14}, {u"SetGraphTime", 15}, {u"Runtime Settings", 12},
          {u"SetXAxis", 14},
      };
      // A keyword missing from the table ends with sub type 0, the same as "Export".
      cmd.nSubType = 0;
      for (const kw& w : words)
        if (keyword.CompareNoCase(w.word) == 0) {
          cmd.nSubType = w.sub;
          break;
        }
      cmd.strCmd = rest;
    } else {
      // Sub type 3 is absent here because the "View=" form in case 28 sets it.
      cmd.nSubType = 0;
      if (keyword.CompareNoCase(u"Next") == 0) cmd.nSubType = 1;
      if (keyword.CompareNoCase(u"Previous") == 0) cmd.nSubType = 2;
      if (keyword.CompareNoCase(u"Zoom In") == 0) cmd.nSubType = 4;
      if (keyword.CompareNoCase(u"Zoom Out") == 0) cmd.nSubType = 5;
      cmd.strCmd = rest;
    }
  };
  switch (code) {
    case 1: c.Type = 7; break;
    case 2:
      c.Type = 2;
      if (mini_screen == 1) c.nSubType = 1;
      break;
    case 3:
    case 4: c.Type = 5; c.nSubType = 1; break;
    case 5: c.Type = 5; c.nSubType = 2; break;
    case 6: c.Type = 5; c.nSubType = 3; break;
    case 25: c.Type = 0; break;
    case 26: c.Type = 4; break;
    case 37:
      // The first seven characters go before the text is treated like code 27. strCmd must be set
      // as well, as parse_keyword leaves it alone when there is no comma.
      text = text.Mid(7);
      c.strCmd = text;
      [[fallthrough]];
    case 27:
      c.Type = 1;
      parse_keyword(c, true);
      break;
    case 28: {
      c.Type = 9;
      // "View=name" goes to the named view.
      const int comma = text.Find(u',');
      // The keyword is what stands before the first comma, so "View=Main,x" gives sub type 3 and
      // the text "Main".
      const CString keyword = comma > 0 ? text.Left(comma) : CString();
      if (keyword.Left(5) == u"View=") {
        c.nSubType = 3;
        c.strCmd = keyword.Mid(5);
      } else {
        parse_keyword(c, false);
      }
      break;
    }
    case 29: {
      c.Type = 7;
      // " a=5 " becomes "SPECIAL>SUBSCRIPT|a|5". Without an equals sign the whole text is the name
      // and the value part stays empty.
      const int eq = text.Find(u'=');
      CString name = eq >= 0 ? text.Left(eq) : text;
      CString value = eq >= 0 ? text.Mid(eq + 1) : CString();
      name.TrimLeft();
      value.TrimRight();
      c.strCmd = u"SPECIAL>SUBSCRIPT|" + name + u"|" + value;
      break;
    }
    case 30: c.Type = 6; break;
    case 31: c.Type = 10; break;
    default: c.Type = -1; break;
  }
  return c;
}

// The oldest records (file version 19 or lower) carry one command. Their
// layout: help number, control ID, an unused int, fill and text colours,
// position and size, caption, the old command code, its text, the
// mini-screen flag, tooltip and font; a disabled flag from version 2 and
// the work-in-progress flag from version 3.
void CCommandBtn::SerializeLegacy(CArchive& ar) {
  int help = 0, unused = 0, code = 0, mini = 0;
  DWORD fill = 0, text_colour = 0;
  ar >> help >> nControlID >> unused >> fill >> text_colour;
  CheckStoredControlId(nControlID);
  nSourceID = nControlID;
  m_prop.strHelpString.Format(u"%d", help);
  // The single stored fill colour goes into the three fill entries before ConvertLegacyColours
  // runs.
  m_fill[0].clrFill = m_fill[1].clrFill = m_fill[2].clrFill = fill;
  ConvertLegacyColours();
  for (PROP_FONT& f : m_font) f.colour = text_colour;
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  CheckStoredRect(nLeft, nTop, nWidth, nHeight);
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  CString caption, command_text, tooltip;
  ar >> caption >> code >> command_text >> mini >> tooltip;
  m_prop.strWindowText = caption;
  // Clearing first leaves the button with exactly the one converted command.
  m_cmd.commands.RemoveAll();
  m_cmd.commands.Add(ConvertLegacyCommand(code, command_text, mini));
  SetToolTipText(tooltip, FALSE);
  LOGFONTW lf{};
  ReadLogFont(ar, lf);
  // Only the font description is set here; the colour of each entry was filled in above and must
  // survive.
  for (PROP_FONT& f : m_font) f.lf = lf;
  if (m_prop.nFileVersion >= 2) {
    int disabled = 0;
    ar >> disabled;
    if (disabled == 1) m_prop.dwStyle |= WS_DISABLED;
  }
  if (m_prop.nFileVersion >= 3) ar >> m_prop.bWIPT;
}
