/*
 * Carries out the text commands that controls issue. ExecuteControlCommand matches the start of a
 * text against fixed verbs, cuts the argument off behind the verb and hands it to a helper or to
 * the control services; a text that matches no verb is run as a script. Graph and table commands
 * come in through their own entry points, which take a control ID out of the command and look it
 * up on the given view's document before the mini screens. Nothing is kept here between calls:
 * state lives in the services, the screen documents and the controls.
 */
#include "ui/controls/control_commands.h"

#include <cstdlib>

#include <algorithm>
#include <vector>

#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "platform/win32/message_box.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/table/table.h"
#include "ui/controls/run_data.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_view.h"
#include "ui/controls/text_macros.h"

namespace {

bool Prefix(const CString& text, const char16_t* verb, bool exact_case) {
  const CString v(verb);
  if (text.GetLength() < v.GetLength()) return false;
  const CString head = text.Left(v.GetLength());
  return exact_case ? head == v : head.CompareNoCase(v) == 0;
}

// Without a colon ReverseFind gives -1, so the whole text is parsed. "Hide Control:512" gives 512;
// text that does not start with a number gives 0.
int IdAfterLastColon(const CString& text) {
  const int colon = text.ReverseFind(u':');
  return std::atoi(text.Mid(colon + 1).ToUtf8().c_str());
}

CString AskText(int sub_code) {
  CString text;
  ControlServices().CommandProc(104, sub_code, &text);
  return text;
}

// Drops the last "\" and what follows it.
CString ParentOf(const CString& folder) {
  // A trailing backslash counts as the last one: "C:\P\a\" becomes "C:\P\a", not "C:\P". Callers
  // that climb several folders depend on this.
  const int at = folder.ReverseFind(u'\\');
  return at >= 0 ? folder.Left(at) : folder;
}

bool ConfirmProjectChange() {
  control_services& s = ControlServices();
  const int app = s.GetAppType();
  // The question is put only when the setting is 1 and the application type is 2 or 11; otherwise
  // the change goes ahead unasked.
  if (s.ProfileInt(u"General", u"SubProjectMessages", 1) != 1 || (app != 2 && app != 11)) return true;
  return s.MessageBox(u"Are you sure you want to close this project and open another?", u"", MB_OKCANCEL) == IDOK;
}

int OpenParentProject() {
  if (!ConfirmProjectChange()) return 0;
  control_services& s = ControlServices();
  CString path;
  if (s.CommandProc(104, 131, nullptr) == 1) {
    CString folder = AskText(114);
    for (int i = 0; i < 3; ++i) {
      // Stripping the trailing backslash first makes every round climb a whole folder:
      // "C:\P\a\b\c\" ends as "C:\P" after three.
      if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == u'\\') folder = folder.Left(folder.GetLength() - 1);
      folder = ParentOf(folder);
    }
    CString name = AskText(74);
    if (name.GetLength() >= 4 && name.Right(4).CompareNoCase(u".QNP") == 0) name = name.Left(name.GetLength() - 4);
    path = folder + u"\\" + name + u".dpk";
  } else {
    CString folder = AskText(20);
    // Here the backslash is not stripped, so with a trailing one the first round removes just
    // that. "C:\P\SubProjects\X\" becomes "C:\P", which undoes the path built by OpenSubProject.
    for (int i = 0; i < 3; ++i) folder = ParentOf(folder);
    path = folder + u"\\" + AskText(74);
  }
  s.OpenFile(path);
  return 0;
}

int OpenSubProject(const CString& text) {
  if (!ConfirmProjectChange()) return 0;
  control_services& s = ControlServices();
  const CString name = text.Mid(17);
  CString path;
  if (s.CommandProc(104, 131, nullptr) == 1) {
    // No separator is put between the folder and the name, so the folder text has to end with its
    // own backslash.
    path.Format(u"%s%s\\%s.dpk", AskText(69).GetString(), name.GetString(), name.GetString());
  } else {
    path.Format(u"%sSubProjects\\%s\\%s.QNP", AskText(20).GetString(), name.GetString(), name.GetString());
  }
  s.OpenFile(path);
  return 0;
}

int CloseMiniScreen(const CString& text, CControl* issuer) {
  // The verb takes 17 characters and a separator one more, so "Close Mini Screen:Pumps" closes
  // "Pumps". Anything shorter closes the window the issuer stands on.
  if (text.GetLength() > 18) {
    ControlServices().CloseMiniScreen(text.Mid(18));
    return 1;
  }
  if (!issuer || !issuer->GetSafeHwnd()) return -1;
  CWnd* view = issuer->GetParentWindow();
  if (!view) return -1;
  HWND frame = ::GetParent(view->GetSafeHwnd());
  ::SendMessageW(frame ? frame : view->GetSafeHwnd(), WM_CLOSE, 0, 0);
  // SendMessage returns after the close has been handled, so the issuer and its view may be gone
  // by now and must not be used.
  return 1;
}

int CopyFromClipboard(const CString& text, CControl* issuer) {
  // The range of clipboard indexes to fill. "Copy From Clipboard,3,7" gives 3 to 7; without
  // numbers it starts at the issuer's own index, and a last of -1 means no upper end.
  int first = issuer ? issuer->m_prop.nClipboardIndex : 1;
  int last = -1;
  const int comma = text.Find(u',');
  if (comma > 0) {
    first = std::atoi(text.Mid(comma + 1).ToUtf8().c_str());
    const CString rest = text.Mid(comma + 1);
    const int second = rest.Find(u',');
    if (second > 0) last = std::atoi(rest.Mid(second + 1).ToUtf8().c_str());
  }
  if (!OpenClipboard(nullptr)) return 0;
  CString clip;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
      // The handle belongs to the clipboard, so the text is copied out before the unlock and the
      // close.
      clip = units;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  if (clip.IsEmpty()) return 0;
  CArray<float, float> values;
  ReadClipboardValues(clip, &values);
  CControlDocument* doc = nullptr;
  // An issuer on a document other than the main view's fills that document; all other cases fall
  // back to the main view's.
  if (issuer && issuer->m_pDocument && issuer->m_pDocument != (CControlView::GetMainView()
                                                                    ? CControlView::GetMainView()->GetScreenDoc()
                                                                    : nullptr))
    doc = issuer->m_pDocument;
  if (!doc && CControlView::GetMainView()) doc = CControlView::GetMainView()->GetScreenDoc();
  if (!doc || doc->Controls().IsEmpty()) return 1;
  if (values.IsEmpty()) return 0;
  INT_PTR next = 0;
  std::vector<CControl*> order;
  for (INT_PTR i = 0; i < doc->Controls().GetSize(); ++i) order.push_back(doc->Controls()[i]);
  // Sorts a copy, leaving the document's own order alone. The sort is stable, so controls with
  // equal indexes receive values in document order.
  std::stable_sort(order.begin(), order.end(), [](const CControl* a, const CControl* b) {
    return a->m_prop.nClipboardIndex < b->m_prop.nClipboardIndex;
  });
  for (CControl* c : order) {
    if (next >= values.GetSize()) break;
    const int n = c->m_prop.nClipboardIndex;
    // Indexes 0 and 1000 keep an edit box out of the paste. A skipped control uses up no value:
    // with 10 and 20 on the clipboard and boxes at 0, 2 and 5, box 2 gets 10 and box 5 gets 20.
    if (c->GetControlType() != CTL_EDITBOX || n == 0 || n == 1000 || n < first) continue;
    if (last != -1 && n > last) continue;
    SetModelValue(c, c->GetBoundVariable(), values[next++], TRUE);
  }
  return 1;
}

int ChangeFrame(const CString& text) {
  const int colon = text.Find(u':');
  const int comma = text.ReverseFind(u',');
  int id = -1;
  // "Change Frame Image:512,pump.bmp" gives ID 512 here and the name "pump.bmp" below.
  if (colon >= 0 && comma > colon) id = std::atoi(text.Mid(colon + 1, comma - colon - 1).ToUtf8().c_str());
  CControlView* main = CControlView::GetMainView();
  CControl* frame = main ? main->GetScreenDoc()->FindControlByIdOrSource(id) : nullptr;
  if (!frame || frame->GetControlType() != CTL_STATICFRAME) return 0;
  GENERALCONTAINER request;
  CString name = text.Mid(comma + 1);
  CString verb = Prefix(text, u"Change Frame Image", false) ? u"ChangeFrameImage" : u"ChangeFrameScreen";
  // The request points at these two locals, so it is valid only while SetControlProperty runs.
  request.pName = &name;
  request.pData = &verb;
  frame->SetControlProperty(&request);
  if (frame->GetSafeHwnd()) frame->Invalidate();
  return 1;
}

}  // namespace

// Judges by the scheme alone, ignoring case and outer blanks; a bare path or an address without a
// scheme is refused.
bool IsOpenableAddress(const CString& address) {
  CString a = address;
  a.Trim();
  return Prefix(a, u"http://", false) || Prefix(a, u"https://", false) || Prefix(a, u"mailto:", false);
}

int ReadClipboardValues(const CString& clip, CArray<float, float>* values) {
  CString cleaned = clip;
  // Cell, line and percent marks all become commas: "1", tab, "2", CR, LF, "3" turns into
  // "1,2,,3", and the doubled comma is then collapsed. A comma always separates, so "1,234" yields
  // 1 and 234.
  for (char16_t ch : {u'\t', u'\r', u'\n', u'\f', u'%'}) cleaned.Replace(ch, u',');
  cleaned.Replace(u",,", u",");
  cleaned.Replace(u",,", u",");
  cleaned.Remove(u'\u00A3');
  cleaned.Remove(u'$');
  cleaned.Remove(u' ');
  cleaned.TrimLeft();
  // The numeric run, split on its own commas: every field is taken, the
  // last one too when no comma follows it.
  const int start = cleaned.FindOneOf(u"-1234567890,.");
  if (start < 0) return 0;
  // The run ends at the first foreign character: "Flow,5,6,abc,7" yields 5 and 6, and the 7 is not
  // reached.
  CString run = cleaned.Mid(start).SpanIncluding(u"-1234567890,.");
  CStringArray fields;
  SplitString(run, u',', &fields);
  // Values are appended, so entries already in the array count towards the limit and the returned
  // size.
  for (INT_PTR i = 0; i < fields.GetSize() && values->GetSize() < 100000; ++i) {
    if (fields[i].IsEmpty()) continue;
    values->Add(static_cast<float>(std::atof(fields[i].ToUtf8().c_str())));
  }
  return static_cast<int>(values->GetSize());
}

int AssignStringVariable(const CString& text) {
  const int first = text.Find(u':');
  // The cut is at the second colon, so the value may contain more: "Assign String
  // Variable:Tag:a:b" sets Tag to "a:b".
  const int second = first < 0 ? -1 : text.Find(u':', first + 1);
  if (second < 0) return 0;
  ControlServices().SetStringVariable(text.Mid(first + 1, second - first - 1), text.Mid(second + 1));
  return 1;
}

int ExecuteControlCommand(const CString& text, CControl* issuer) {
  control_services& s = ControlServices();
  if (Prefix(text, u"Close Mini Screen", false)) return CloseMiniScreen(text, issuer);
  if (text.CompareNoCase(u"Reload") == 0) {
    CString path;
    if (s.CommandProc(104, 8, &path) == 1) return s.OpenFile(path);
    return 0;
  }
  // Matched with exact case, so "url:" falls through to the script call at the end.
  if (Prefix(text, u"URL:", true)) {
    CString address = text.Mid(4);
    // Must come before the address check, which has to see the text in its final form.
    ProcessControlText(&address, &address, FALSE, nullptr);
    // Only web and mail addresses reach the shell: a screen text must not
    // start programs or open local files.
    if (!IsOpenableAddress(address)) return 0;
    return s.ShellOpen(address) > 32 ? 1 : 0;
  }
  if (text.CompareNoCase(u"Close Project") == 0) {
    if (s.GetAppType() == 10) return 1;
    if (CWnd* main = s.MainWindow()) main->SendMessage(WM_CLOSE);
    return 0;
  }
  if (text.CompareNoCase(u"Open Parent Project") == 0) return OpenParentProject();
  if (Prefix(text, u"Open Sub-Project:", true)) return OpenSubProject(text);
  if (Prefix(text, u"Assign String Variable:", true)) return AssignStringVariable(text);
  // With nothing after the colon the empty text makes RunControlScript use the issuer's own
  // script.
  if (Prefix(text, u"Execute Script:", true)) return RunControlScript(issuer, text.Mid(15));
  if (Prefix(text, u"Display Savelist Control:", true)) {
    if (text.GetLength() < 26) return s.SaveListDialog(nullptr);
    const CString name = text.Mid(25);
    return s.SaveListDialog(&name);
  }
  if (Prefix(text, u"Copy From Clipboard", false)) return CopyFromClipboard(text, issuer);
  if (Prefix(text, u"Disable Control:", false)) return ShowControlById(IdAfterLastColon(text), 3);
  if (Prefix(text, u"Enable Control:", false)) return ShowControlById(IdAfterLastColon(text), 2);
  if (Prefix(text, u"Hide Control:", false)) return ShowControlById(IdAfterLastColon(text), 1);
  if (Prefix(text, u"Release Run:", false)) {
    CString run = text.Mid(12);
    return s.CommandProc(109, 44, const_cast<char16_t*>(run.GetString()));
  }
  if (Prefix(text, u"Show Control:", false)) return ShowControlById(IdAfterLastColon(text), 0);
  if (Prefix(text, u"Change Frame", false)) return ChangeFrame(text);
  return RunControlScript(issuer, text);
}

namespace {

CControl* FindAddressed(CWnd* view, int id, BOOL temporary, const int* types, int type_count) {
  auto* screen = dynamic_cast<CControlView*>(view);
  CControlDocument* doc = screen ? screen->GetScreenDoc() : nullptr;
  // The order of the types is a priority: an earlier type found on any screen of the view's
  // document wins over a later one. A view that is not a CControlView leaves just the mini
  // screens.
  for (int k = 0; k < type_count; ++k)
    if (doc)
      if (CControl* c = doc->FindControlOnAnyScreen(id, types[k], temporary)) return c;
  for (int k = 0; k < type_count; ++k)
    for (CControlDocument* mini : MiniScreenDocs())
      if (CControl* c = mini->FindControl(id, types[k], temporary)) return c;
  return nullptr;
}

}  // namespace

int ExecuteGraphCommand(const COMMAND& command, CWnd* view, BOOL temporary, const CString& extra) {
  const CString& text = command.strCmd;
  // The ID follows the last comma, so the argument may contain commas: "Zoom,2,512" gives ID 512
  // and argument "Zoom,2". Without a comma the whole text is the ID.
  const int comma = text.ReverseFind(u',');
  const int id = std::atoi((comma >= 0 ? text.Mid(comma + 1) : text).ToUtf8().c_str());
  const CString argument = comma > 0 ? text.Left(comma) : CString();
  if (!view) return -1;
  static const int types[] = {CTL_DELVOGRAPH, CTL_GRAPH};
  CControl* graph = FindAddressed(view, id, temporary, types, 2);
  if (!graph) return -1;
  return ControlServices().GraphCommand(graph, argument, command, temporary, extra);
}

int ExecuteTableCommand(const COMMAND& command, CWnd* view, BOOL temporary, const CString&) {
  CStringArray pieces;
  SplitString(command.strCmd, u':', &pieces);
  if (pieces.GetSize() < 2) {
    ControlServices().MessageBox(u"Invalid Delvo table command!", u"", MB_OK);
    return -1;
  }
  // The ID is the second piece, as in "Sort:512". The command is passed on whole, so
  // DoTableCommand receives the ID as well.
  const int id = std::atoi(pieces[1].ToUtf8().c_str());
  static const int types[] = {CTL_TABLE};
  CControl* table = FindAddressed(view, id, temporary, types, 1);
  auto* delvo_table = dynamic_cast<CDelvoTableControl*>(table);
  // The cast gives null both for a control that was not found and for one of another class.
  if (!delvo_table) return -1;
  return delvo_table->DoTableCommand(command);
}
