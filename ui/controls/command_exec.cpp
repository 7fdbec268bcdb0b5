// One command of a command list: what each command type does.
#include "ui/controls/command_btn.h"
#include "ui/controls/control_commands.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_view.h"
#include "ui/controls/media_player/media_player.h"
#include "ui/controls/model_view/model_view.h"
#include "ui/controls/tool_view/tool_view.h"

// Type 13 has no colon after its label, unlike the other known types, and an unknown type gives an
// empty string. A caller that joins label and text must allow for both.
CString CommandTypeLabel(int type) {
  switch (type) {
    case 0: return u"External : ";
    case 1: return u"Graph : ";
    case 2: return u"Link : ";
    case 3: return u"Multimedia : ";
    case 4: return u"Process : ";
    case 5: return u"Simulation : ";
    case 6: return u"Subscript : ";
    case 7: return u"TRVAPP : ";
    case 8: return u"Trevik tool command : ";
    case 9: return u"View : ";
    case 10: return u"XCommand : ";
    case 11: return u"Menu : ";
    case 12: return u"Script : ";
    case 13: return u"Linked Control";
    case 121: return u"Net command : ";
    case 128: return u"Table : ";
    default: return CString();
  }
}

// For sounds the file name is what follows the first comma: "x,ding.wav" plays "ding.wav", and
// without a comma the name is empty. Sub types 1 to 6 pass the whole command on to the video
// control; the rest do nothing and return 1.
int ExecuteMultimediaCommand(CControl*, CWnd* view, const COMMAND& command) {
  const int comma = command.strCmd.Find(u',');
  const CString file = comma >= 0 ? command.strCmd.Mid(comma + 1) : CString();
  if (command.nSubType == 0) return ControlServices().PlaySound(file);
  if (command.nSubType >= 1 && command.nSubType <= 6) return CVideoControl::DoMultimediaCommand(view, command);
  return 1;
}

namespace {

// Codes reached through the last row of the type table whose request takes
// a text as its data (or no data at all): anything else would read the
// command text as a record.
bool PassesText(int type, int sub_code) {
  switch (type) {
    case 106:  // screen notifications with a text
    case 114:  // refresh the model views (no data)
    case 115:  // nothing
      return true;
    case 109:  // engine operations: only those that take a text or nothing
      return sub_code == 14 || sub_code == 15 || sub_code == 44;
    default:
      return false;
  }
}

// The screen shown by the view that runs a command.
CControlDocument* ViewDocument(CWnd* view) {
  // A control view gives its own screen; another window, or null, goes through the general lookup.
  if (auto* screen = dynamic_cast<CControlView*>(view)) return screen->GetScreenDoc();
  return GetControlDocument(view);
}

}  // namespace

// Runs one command and returns the answer of whatever carried it out, or -1 when a needed view is
// missing or the type is not accepted. An exception ends here with a message box.
int CCommandBtn::DoCommand(const COMMAND& command, CControl* window) {
  control_services& s = ControlServices();
  int result = 0;
  try {
    CWnd* view = nullptr;
    // A control without a live window still runs its command, with the main view in place of its
    // parent.
    if (window && window->GetSafeHwnd() && ::IsWindow(window->GetSafeHwnd())) view = window->GetParentWindow();
    if (!view) view = CControlView::GetMainView();
    const BOOL temporary = window ? window->IsTemporary() : FALSE;
    const CString text = command.strCmd;
    const int sub = command.nSubType;
    switch (command.Type) {
      case 0:
        // The service gets a pointer into text, a local copy that is gone when DoCommand returns,
        // so the pointer is good for the length of the call.
        return result = s.CommandProc(0, reinterpret_cast<intptr_t>(text.GetString()), nullptr);
      case 1:
        if (!view) return -1;
        return ExecuteGraphCommand(command, view, temporary, CString());
      case 2:
        return result = s.CommandProc(2, sub, const_cast<char16_t*>(text.GetString()));
      case 3:
        return ExecuteMultimediaCommand(window, view, command);
      case 4:
        return result = s.CommandProc(4, reinterpret_cast<intptr_t>(text.GetString()), nullptr);
      case 5:
        result = s.CommandProc(5, sub, nullptr);
        // The model views are refreshed after the simulation command has run, and the answer of
        // that refresh is dropped so that result still tells how the command went.
        s.CommandProc(114, 0, nullptr);
        return result;
      case 6:
        if (sub == 0) return s.SubscriptDialog(text, window);
        return result = s.CommandProc(6, sub, nullptr);
      case 7:
        result = s.CommandProc(7, sub, const_cast<char16_t*>(text.GetString()));
        s.CommandProc(114, 0, nullptr);
        return result;
      case 8:
        if (!view) return -1;
        return CWBGraph::DoWBGraphCommand(command, ViewDocument(view));
      case 9:
        if (!view) return -1;
        return CModel::ExecuteViewCommand(command, ViewDocument(view));
      case 10:
        return ExecuteControlCommand(text, window);
      case 11:
        return result = s.CommandProc(11, sub, const_cast<char16_t*>(text.GetString()));
      case 12:
        return RunControlScript(window, text);
      case 13:
        return result = s.CommandProc(13, sub, const_cast<char16_t*>(text.GetString()));
      case 121: {
        // This request takes a pointer to a CString, not to characters, and text is const; hence
        // the copy.
        CString copy = text;
        return s.CommandProc(121, sub, &copy);
      }
      case 128:
        if (!view) return -1;
        return ExecuteTableCommand(command, view, temporary, CString());
      default:
        // The type comes from the screen file and would otherwise reach CommandProc unchecked as a
        // request code. Type 109 passes with sub types 14, 15 and 44 alone.
        if (!PassesText(command.Type, sub)) return -1;
        result = s.CommandProc(command.Type, sub, const_cast<char16_t*>(text.GetString()));
        if (command.Type == 109) s.CommandProc(114, 0, nullptr);
        return result;
    }
  } catch (...) {
    s.MessageBox(u"Error : CCommandBtn::DoCommand", u"", 0);
    // result is still 0 if the service call itself threw, but holds the command's answer if the
    // refresh after it did.
    return result;
  }
}
