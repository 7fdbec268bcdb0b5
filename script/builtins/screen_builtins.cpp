// Built-ins for screen controls, screens and windows.
#include "platform/framework/afxwin.h"
#include "platform/win32/window.h"
#include "script/builtins/builtin_handlers.h"
#include "script/builtins/builtin_support.h"

namespace builtin {

namespace {

// A control command text of Delvo's command interpreter.
int control_command(builtin_call& c, CString text) { return Command(c, 10, 0, &text); }

}  // namespace

// The pieces go over as Split cut them; nothing is resolved here, unlike the handlers that call
// Resolved first.
int SetControlProperty(builtin_call& c) {
  Requests(c).SetControlProperty(Split(c.args));
  return 1;
}

// The command text is the table's prefix with the identifier joined on directly, so the colon must
// stay in the prefix: DisableControl with 12 sends "Disable Control:12". A name that is not in the
// table sends nothing.
int ControlVerb(builtin_call& c) {
  static const struct {
    const char16_t* name;
    const char16_t* command;
  } kVerbs[] = {{u"EnableControl", u"Enable Control:"},
                {u"DisableControl", u"Disable Control:"},
                {u"HideControl", u"Hide Control:"},
                {u"ShowControl", u"Show Control:"}};
  const CString id = Whole(c, true, true);
  for (const auto& v : kVerbs)
    if (SameNoCase(c.name, v.name)) control_command(c, v.command + id);
  return 1;
}

int RefreshView(builtin_call& c) {
  c.fn.HostRequest(19, 0, 0, 0);
  return 1;
}

int RefreshControls(builtin_call& c) {
  Requests(c).RefreshControls();
  return 1;
}

int RefreshControl(builtin_call& c) {
  Requests(c).RefreshControl(Split(c.args));
  return 1;
}

// Sends two host requests in a fixed order: 7 with the screen's name, then 9 with an empty text.
// The second gets the address of a real empty string, not a null pointer.
int MoveToMainScreen(builtin_call& c) {
  const CString name = Whole(c, true, true);
  c.fn.HostRequest(7, 0, reinterpret_cast<intptr_t>(name.GetString()), 0);
  const CString empty;
  c.fn.HostRequest(9, 0, reinterpret_cast<intptr_t>(empty.GetString()), 0);
  return 1;
}

int MoveToMiniScreen(builtin_call& c) {
  const CString name = Whole(c, true, true);
  c.fn.HostRequest(8, 0, reinterpret_cast<intptr_t>(name.GetString()), 0);
  return 1;
}

int CloseMiniScreen(builtin_call& c) {
  const CString name = Whole(c, true, true);
  // The cast is there because the command's argument is not const. The buffer belongs to `name`
  // and ends with this call.
  Command(c, 2, 5, const_cast<char16_t*>(name.GetString()));
  return 1;
}

int MoveToPreviousScreen(builtin_call& c) {
  c.fn.HostRequest(10, 0, 0, 0);
  return 1;
}

int ShowSavelistEditor(builtin_call& c) {
  const CStringArray p = Split(c.args);
  // With no argument the command text ends at its colon.
  control_command(c, CString(u"Display Savelist Control:") + (p.GetSize() ? Resolved(c, p, 0) : CString()));
  return 1;
}

// Only "image", in either case, selects the image command; any other kind, an empty one included,
// takes the Mini form. The arguments 3, image, 7 send "Change Frame Image:3,7".
int ChangeFrame(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString id = Resolved(c, p, 0), kind = Resolved(c, p, 1), value = Resolved(c, p, 2);
  CString text;
  text.Format(SameNoCase(kind, u"image") ? u"Change Frame Image:%s,%s" : u"Change Frame Mini:%s,%s", id.GetString(),
              value.GetString());
  control_command(c, text);
  return 1;
}

int OpenSubProject(builtin_call& c) {
  Requests(c).OpenSubProject(Split(c.args));
  return 1;
}

int OpenParentProject(builtin_call& c) {
  Requests(c).OpenParentProject();
  return 1;
}

int OpenProject(builtin_call& c) {
  const CString path = Whole(c, true, true);
  c.fn.HostRequest(20, 0, reinterpret_cast<intptr_t>(path.GetString()), 0);
  return 1;
}

// Each piece loses its quotes and is resolved after the split, so a separator inside a resolved
// value cannot move text from the library's name into the command.
int ExternalLinkCommand(builtin_call& c) {
  CStringArray p = Split(Whole(c, true, false));
  CString library = Piece(p, 0), command = Piece(p, 1);
  StripQuotes(library);
  StripQuotes(command);
  c.fn.ResolveValue(library);
  c.fn.ResolveValue(command);
  c.fn.HostRequestFull(3, reinterpret_cast<intptr_t>(library.GetString()), reinterpret_cast<intptr_t>(command.GetString()),
                       0, 0, 0, 0, 0, 0, 0);
  return 1;
}

int Messages(builtin_call& c) {
  // The flag travels as the pointer's own value, 1 for EnableMessages and 0 for any other name; it
  // is not an address to read from.
  Command(c, 104, 103, reinterpret_cast<void*>(intptr_t(SameNoCase(c.name, u"EnableMessages") ? 1 : 0)));
  return 1;
}

// Does nothing when there is no main window yet or any more.
int BringDelvoToTop(builtin_call&) {
  if (CWnd* main = AfxGetMainWnd()) ::BringWindowToTop(main->GetSafeHwnd());
  return 1;
}

int BringWindowToTop(builtin_call& c) {
  const CString text = Whole(c, false, true);
  // The handle arrives as decimal text, as FindWindowByTitle returns it. It is read as a double
  // because a float would round whole numbers above 16777216. Text that is not a number ends the
  // call quietly.
  const std::optional<double> number = ScanDouble(text);
  if (!number) return 1;
  const HWND window = reinterpret_cast<HWND>(intptr_t(*number));
  // The number may be 0 or belong to a window that has since closed, so it is checked first. The
  // leading :: is needed: the bare name here means this built-in.
  if (::IsWindow(window)) ::BringWindowToTop(window);
  return 1;
}

int CloseWindow(builtin_call& c) {
  const CString title = Whole(c, true, true);
  // SendMessageW returns only after the window has handled WM_CLOSE, so the script waits for it,
  // for instance while the window asks about unsaved work. The window may also decline to close.
  if (HWND window = ::FindWindowW(nullptr, title)) ::SendMessageW(window, WM_CLOSE, 0, 0);
  return 1;
}

// A text comes back unchanged and a number is narrowed to float before it is formatted. Any other
// kind becomes the literal text "{null}", which a script can tell from an empty property.
int GetControlProperty(builtin_call& c) {
  const script_variant v = Requests(c).GetControlProperty(Split(c.args));
  switch (v.kind) {
    case script_variant::text: c.result = v.string; break;
    case script_variant::number: c.result = FloatText(float(v.value)); break;
    default: c.result = u"{null}";
  }
  return 1;
}

int ControlExists(builtin_call& c) {
  const CStringArray p = Split(c.args);
  // Anything but exactly one argument answers "0" without asking the host.
  c.result = p.GetSize() == 1 ? IntText(Requests(c).ControlExists(p)) : CString(u"0");
  return 1;
}

int FindWindowByTitle(builtin_call& c) {
  const CString title = Resolved(c, Split(c.args), 0);
  // The handle becomes a decimal number that BringWindowToTop accepts; "0" means no window has
  // that title.
  c.result = IntText(reinterpret_cast<intptr_t>(::FindWindowW(nullptr, title)));
  return 1;
}

}  // namespace builtin
