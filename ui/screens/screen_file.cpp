// The screen file's record: what CScreenDoc::Serialize writes into the
// "Contents" stream, and reads back from every earlier version of it. The
// embedded items' list follows the record. A field added later is read
// only from the version pair that added it on; records are always written
// whole in the newest form.
#include "platform/framework/afx_archive.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/screens/screen_doc.h"

namespace {

// The marker between the settings and the reserved lists.
constexpr WORD SCREEN_RECORD_MARKER = 3503;

struct version_pair {
  uint32_t major, minor;
  // File version 51 and at least `build`, both compared unsigned.
  bool from(uint32_t build) const { return major >= 51 && minor >= build; }
};

int read_count(CArchive& ar, ULONGLONG bytes_each) {
  int count = 0;
  ar >> count;
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  ar.CheckRemaining(static_cast<ULONGLONG>(count), bytes_each);
  return count;
}

// A command list as files before the counted records kept it.
void read_counted_list(CArchive& ar, PROP_COMMANDBTN& list, const version_pair& v, uint32_t last_old_build) {
  const int count = read_count(ar, 9);  // action, an empty text, type
  ar >> list.bContinueIfFalse;
  for (int i = 0; i < count; ++i) {
    COMMAND command;
    ar >> command.nSubType >> command.strCmd >> command.Type;
    // Older writers numbered the command types differently.
    if (v.major == 23 && v.minor <= last_old_build) {
      if (command.Type == 9) command.Type = 10;
      else if (command.Type == 8) command.Type = 9;
    }
    if (v.major <= 23 && v.minor < 32 && command.Type > 2) command.Type += 1;
    list.commands.Add(command);
  }
}

// The framework's string array: a count, then the strings.
void read_string_array(CArchive& ar, CStringArray* out) {
  const DWORD_PTR count = ar.ReadCount();
  ar.CheckRemaining(count, 1);
  for (DWORD_PTR i = 0; i < count; ++i) {
    CString text;
    ar >> text;
    if (out) out->Add(text);
  }
}

// The leading values of a reserved list of `kind` go to `known` (at most
// `known_count` of them); the others are read and dropped.
void read_reserved_ints(CArchive& ar, int* known[], int known_count) {
  const int count = read_count(ar, 4);
  for (int i = 0; i < count; ++i) {
    int value = 0;
    ar >> value;
    if (i < known_count) *known[i] = value;
  }
}

}  // namespace

void CScreenDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    SerializeStore(ar);
  } else {
    m_bClosed = FALSE;
    SerializeLoad(ar);
  }
  // The embedded items follow the record.
  COleDocument::Serialize(ar);
}

void CScreenDoc::SerializeStore(CArchive& ar) {
  PROP_SCREEN& s = m_settings;
  const int app_type = ControlServices().GetAppType();
  ar << static_cast<DWORD>(SCREEN_FILE_VERSION) << static_cast<DWORD>(SCREEN_FILE_BUILD) << app_type;
  ar << static_cast<int>(s.FillColour);
  if (s.nScreenKind == 1) {
    // A mini screen keeps its place relative to the host's main window.
    CRect main;
    CWnd* frame = ControlServices().MainWindow();
    if (frame && frame->GetSafeHwnd()) frame->GetWindowRect(&main);
    s.xMiniPos = m_rectWindow.left - main.left;
    s.yMiniPos = m_rectWindow.top - main.top;
  }
  const CRect& r = app_type == 5 ? m_rectPlayerWindow : m_rectWindow;
  ar << int(r.left) << int(r.top) << int(r.right) << int(r.bottom);
  m_drawObjects.Serialize(ar);
  SerializeControls(ar);
  CCommandBtn::SerializeLook(s.cmdActivation, ar, SCREEN_FILE_VERSION, SCREEN_FILE_BUILD);
  CCommandBtn::SerializeLook(s.cmdDeactivation, ar, SCREEN_FILE_VERSION, SCREEN_FILE_BUILD);
  // The password field holds the salted hash, never the text; its
  // characters are stored scrambled as the field always was.
  const CString& stored = m_password.Stored();
  ar << int(stored.GetLength());
  if (!stored.IsEmpty()) {
    for (int i = 0; i < stored.GetLength(); ++i)
      ar << static_cast<WORD>(static_cast<WORD>(stored[i]) - SCREEN_PASSWORD_ADDEND);
    ar << int(m_fAskInPlayer);
  }
  ar << s.bmpType << s.strBitmapFile << s.GradientType << static_cast<int>(s.GradientColour) << s.fDefaultClr;
  ar << int(s.arrLinkedIds.GetSize());
  for (INT_PTR i = 0; i < s.arrLinkedIds.GetSize(); ++i)
    ar << s.arrLinkedIds[i] << (i < s.arrLinkedScreens.GetSize() ? s.arrLinkedScreens[i] : CString());
  ar << s.fUseTemplate << s.fCopyAll << s.fCopyBackgrounds << s.fCopyControls << s.fCopyActivation
     << s.fCopyDeactivation;
  ar << s.fCopyDrawObjects << s.fCopyEmbedded;
  ar << s.strTemplateScreen;
  ar << s.strTitle << s.strOpenScript << s.fOpenScriptFirst << s.strCloseScript << s.fCloseScriptFirst
     << s.fOverrideClose << s.strOverrideCloseScript;
  ar << s.fStringTable;
  ar << SCREEN_RECORD_MARKER;
  ar << 0;  // strings
  if (app_type == 5) ar << 2 << s.xMiniPosPlayer << s.yMiniPosPlayer;
  else ar << 2 << s.xMiniPos << s.yMiniPos;
  ar << 1 << s.fTabDisabled;
  ar << 0 << 0 << 0 << 0;  // floats, doubles, unsigned values, byte blocks
}

void CScreenDoc::SerializeLoad(CArchive& ar) {
  PROP_SCREEN& s = m_settings;
  DWORD major = 0, minor = 468;
  ar >> major;
  if (major >= 20) ar >> minor;
  else s.fDefaultClr = 0;
  const version_pair v{major, minor};
  if (v.from(119)) {
    int writer = 0;
    ar >> writer;  // the writer's host kind: not used
  }
  int fill = 0;
  ar >> fill;
  DWORD colour = static_cast<DWORD>(fill);
  if (colour & 0xFF000000u) {
    colour ^= 0xFF000000u;
    s.fDefaultClr = 1;
  }
  s.FillColour = colour;
  int left = 0, top = 0, right = 0, bottom = 0;
  ar >> left >> top >> right >> bottom;
  m_rectWindow = CRect(left, top, right, bottom);
  m_rectPlayerWindow = m_rectWindow;
  m_drawObjects.Serialize(ar);
  SerializeControls(ar);
  // Sum groups: a reference to another control makes a member.
  for (INT_PTR i = 0; i < Controls().GetSize(); ++i) {
    PROP_CONTROL& p = Controls()[i]->m_prop;
    if (p.nSumOwnerID < 0) p.nSumOwnerID = 0;
    if (p.nSumOwnerID != 0 && p.nSumOwnerID != Controls()[i]->nControlID) p.nSumMode = 3;
  }
  const bool oldest_lists = major < 20 || (major == 20 && minor == 0);
  if (v.from(433)) {
    CCommandBtn::SerializeLook(s.cmdActivation, ar, int(major), int(minor));
    CCommandBtn::SerializeLook(s.cmdDeactivation, ar, int(major), int(minor));
  } else if (oldest_lists) {
    CStringArray texts;
    read_string_array(ar, &texts);
    for (INT_PTR i = 0; i < texts.GetSize(); ++i) {
      COMMAND command;
      command.nSubType = 0;
      command.strCmd = texts[i];
      command.Type = 7;
      s.cmdActivation.commands.Add(command);
    }
    read_string_array(ar, nullptr);
  } else {
    read_counted_list(ar, s.cmdActivation, v, 17);
    read_counted_list(ar, s.cmdDeactivation, v, 18);
  }
  if (major > 20 || (major == 20 && minor >= 2)) {
    const bool wide = v.from(363);
    const int length = read_count(ar, wide ? 2 : 1);
    if (length > 0) {
      CString text;
      for (int i = 0; i < length; ++i) {
        if (wide) {
          WORD unit = 0;
          ar >> unit;
          text += static_cast<char16_t>(static_cast<WORD>(unit + SCREEN_PASSWORD_ADDEND));
        } else {
          BYTE unit = 0;
          ar >> unit;
          text += static_cast<char16_t>(static_cast<BYTE>(unit + SCREEN_PASSWORD_ADDEND));
        }
      }
      if (v.from(64)) ar >> m_fAskInPlayer;
      // An older file's text becomes a hash at once; the text is not kept.
      m_password.TakeFromFile(text);
    }
  }
  if (major >= 2) {
    int gradient = 0;
    ar >> s.bmpType >> s.strBitmapFile >> s.GradientType >> gradient;
    s.GradientColour = static_cast<COLORREF>(gradient);
  }
  if (major >= 20) ar >> s.fDefaultClr;
  s.arrLinkedIds.RemoveAll();
  s.arrLinkedScreens.RemoveAll();
  if (v.from(142)) {
    const int links = read_count(ar, 2);
    for (int i = 0; i < links; ++i) {
      CString id, screen;
      ar >> id >> screen;
      s.arrLinkedIds.Add(id);
      s.arrLinkedScreens.Add(screen);
    }
  }
  if (v.from(147))
    ar >> s.fUseTemplate >> s.fCopyAll >> s.fCopyBackgrounds >> s.fCopyControls >> s.fCopyActivation >>
        s.fCopyDeactivation;
  if (v.from(149)) ar >> s.fCopyDrawObjects >> s.fCopyEmbedded;
  if (v.from(147)) ar >> s.strTemplateScreen;
  if (v.from(176))
    ar >> s.strTitle >> s.strOpenScript >> s.fOpenScriptFirst >> s.strCloseScript >> s.fCloseScriptFirst >>
        s.fOverrideClose >> s.strOverrideCloseScript;
  if (v.from(178)) ar >> s.fStringTable;
  WORD marker = 0;
  ar >> marker;
  if (v.from(332)) {
    const int strings = read_count(ar, 1);
    for (int i = 0; i < strings; ++i) {
      CString dropped;
      ar >> dropped;
    }
    int* positions[] = {&s.xMiniPosPlayer, &s.yMiniPosPlayer};
    read_reserved_ints(ar, positions, 2);
    s.xMiniPos = s.xMiniPosPlayer;
    s.yMiniPos = s.yMiniPosPlayer;
    int* tab[] = {&s.fTabDisabled};
    read_reserved_ints(ar, tab, 1);
    int* none[] = {nullptr};
    read_reserved_ints(ar, none, 0);  // floats: four bytes each, dropped
    const int doubles = read_count(ar, 8);
    for (int i = 0; i < doubles; ++i) {
      double dropped = 0;
      ar >> dropped;
    }
    read_reserved_ints(ar, none, 0);  // unsigned values
    const int blocks = read_count(ar, 4);
    for (int i = 0; i < blocks; ++i) {
      const int length = read_count(ar, 1);
      ar.CheckRemaining(static_cast<ULONGLONG>(length));
      for (int k = 0; k < length; ++k) {
        BYTE dropped = 0;
        ar >> dropped;
      }
    }
  }
}
