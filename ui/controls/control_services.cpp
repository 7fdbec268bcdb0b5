/*
 * Connects the controls with the application around them: core commands, scripts, message boxes,
 * dialogs, profile settings and the table of last clicked controls. Callers go through
 * ControlServices, which gives the built-in object until SetControlServices installs another.
 * Several built-in operations only return a fixed answer. Calls that need the application, its
 * main window or the core test for it first and fall back to a default or null.
 */
#include "ui/controls/control_services.h"

#include <vector>

#include "common/ini_file.h"
#include "common/string_table_text.h"
#include "platform/framework/afx_box_owner.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message_box.h"
#include "platform/win32/shell.h"
#include "ui/controls/control.h"
#include "ui/controls/editor_dialogs/delvo_message_box.h"
#include "ui/controls/editor_dialogs/save_list_editor.h"
#include "ui/controls/editor_dialogs/subscript_dialog.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_app.h"
#include "ui/core/delvo_resources.h"

int control_services::CommandProc(int code, intptr_t sub_code, void* data) { return DelvoCommandProc(code, sub_code, data); }

// The core object's value operations answer nothing until it is bound.
int control_services::SetValueAndLog(const CString&, float, BOOL) { return -1; }
int control_services::GetValueByName(const CString&, float*) { return -1; }
int control_services::GetValue(const CString&, float*) { return -1; }
CString control_services::GetEngineInfo(int) { return CString(); }

// The name travels by address: in pName, since nCode is too narrow for an
// address on a 64-bit system.
int control_services::GetStringVariable(const CString& name, CString* value) {
  GENERALCONTAINER request;
  // The request takes addresses of non-const strings, so a local copy is passed; it lives until
  // the call returns. The answer is written straight into the caller's `value`.
  CString copy = name;
  request.pName = &copy;
  request.pList = value;
  // Any answer other than 1 counts as not found, so the -1 of a failed command also becomes 0.
  return CommandProc(104, 93, &request) == 1 ? 1 : 0;
}

int control_services::SetStringVariable(const CString& name, const CString& value) {
  GENERALCONTAINER request;
  CString n = name, v = value;
  request.pName = &n;
  request.pList = &v;
  return CommandProc(104, 92, &request);
}

int control_services::FetchData(CTrevikData* data) {
  // Only checks that a run file and a variable are named; 0 means the request is complete, and
  // nothing is written to `data`.
  if (!data || data->strRunFile.IsEmpty() || data->strVariable.IsEmpty()) return -1;
  return 0;
}

// The project's scripts run the text; -1 without a script manager.
int control_services::RunScript(CControl*, const CString& text) {
  CDelvoBase* core = DelvoCore();
  if (!core || !core->script_manager) return -1;
  return core->script_manager->RunFunction(text);
}

HBITMAP control_services::LoadImage(const CString& file) {
  // Zero width and height without LR_DEFAULTSIZE load the bitmap at its own size. The caller owns
  // the handle and has to delete it.
  return make_handle<HBITMAP>(handle_id(LoadImageW(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
}

int control_services::PlaySound(const CString&) { return 0; }
int control_services::OpenFile(const CString&) { return 0; }

INT_PTR control_services::ShellOpen(const CString& address) {
  // The result is a status and no real handle: ShellExecute reports success with a value above 32.
  return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, address, nullptr, nullptr, 0));
}

int control_services::MessageBox(const CString& text, const CString& caption, UINT type) {
  // Over the window the user works in (the property sheet whose change
  // raised it), which has the activation back once it closes.
  CWnd* main = MainWindow();
  return MessageBoxW(AfxBoxOwner(main ? main->GetSafeHwnd() : nullptr), text, caption, type);
}

int control_services::ShowFailureMessage(const CString& caption, const CString& line1, const CString& line2,
                                         const CString& line3) {
  // Declared before the box so that it is in force while the box is built and shown, and ends only
  // after the box is gone. The other dialogs below rely on the same order.
  CDelvoResourceScope resources;
  CDelvoMessageBox box(caption, line1, line2, line3, FALSE, CString(), TRUE, MainWindow());
  return int(box.DoModal());
}

int control_services::ShowWarningWithCheck(const CString& caption, const CString& line1, const CString& line2,
                                           const CString& line3, const CString& check_text) {
  CDelvoResourceScope resources;
  CDelvoMessageBox box(caption, line1, line2, line3, TRUE, check_text, TRUE, nullptr);
  // Closing the box by anything but OK gives 0, whatever the check box held.
  return box.DoModal() == IDOK ? box.GetCheckResult() : 0;
}

int control_services::SubscriptDialog(const CString& text, CControl* button) {
  CDelvoResourceScope resources;
  CSubscriptDlg dialog(text, button, MainWindow());
  return int(dialog.DoModal());
}

int control_services::SaveListDialog(const CString* file) {
  CDelvoResourceScope resources;
  // A null `file` opens the editor without one, which is a different constructor from passing a
  // name.
  if (file) {
    CSaveListEditorDlg dialog(*file, MainWindow());
    return int(dialog.DoModal());
  }
  CSaveListEditorDlg dialog(MainWindow());
  return int(dialog.DoModal());
}

int control_services::GetAppType() {
  // The application object is asked first, then the core; 2 is the answer when neither is there.
  if (auto* app = dynamic_cast<CDelvoDllApp*>(AfxGetApp())) return app->GetAppType();
  // Under the host's module state (a message the host sends to the view)
  // the application is the host's: the core knows the library's type.
  if (CDelvoBase* core = DelvoCore()) return core->EngineHost().app_type;
  return 2;
}

int control_services::ProfileInt(const char16_t* section, const char16_t* key, int fallback) {
  CWinApp* app = AfxGetApp();
  return app ? static_cast<int>(app->GetProfileInt(section, key, fallback)) : fallback;
}

BOOL control_services::ProfileBinary(const char16_t* section, const char16_t* key, std::vector<BYTE>& data) {
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfileBinary(section, key, data) : FALSE;
}

bool control_services::StringTableMarked(const CString& path) { return StringTableFileMarked(path); }

CString control_services::ProjectProfileString(const char16_t* section, const CString& key, const char16_t* fallback,
                                              int size, const CString& path) {
  // One character more than `size` leaves room for the terminating null. A negative length from
  // the reader is turned into an empty result.
  std::u16string buffer(static_cast<size_t>(size) + 1, u'\0');
  const int length = ReadProfileStringFromTextFile(section, key, fallback, buffer.data(), size, path);
  return CString(buffer.data(), length < 0 ? 0 : length);
}

CWnd* control_services::MainWindow() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pMainWnd : nullptr;
}

namespace {
control_services g_builtin;
control_services* g_services = &g_builtin;

struct group_entry {
  int key;
  CControl* control;
};
// One entry per group key. The pointers are not owned, which is why ForgetGroupControl must run
// before a control's memory is released.
std::vector<group_entry> g_groups;
}  // namespace

control_services& ControlServices() { return *g_services; }

control_services* SetControlServices(control_services* services) {
  // The built-in object is reported as null, and null installs it again. A caller can therefore
  // keep the result and pass it back later to restore the earlier state. Neither object is deleted
  // here.
  control_services* previous = g_services == &g_builtin ? nullptr : g_services;
  g_services = services ? services : &g_builtin;
  return previous;
}

// Null means either that the key was never set or that its control has been forgotten; callers
// cannot tell the two apart.
CControl* GetGroupControl(int key) {
  for (const group_entry& e : g_groups)
    if (e.key == key) return e.control;
  return nullptr;
}

// Setting key 5 to one control and then to another leaves a single entry holding the second, so
// GetGroupControl can stop at its first match.
void SetGroupControl(int key, CControl* control) {
  for (group_entry& e : g_groups) {
    if (e.key == key) {
      e.control = control;
      return;
    }
  }
  g_groups.push_back({key, control});
}

// Goes through the whole table, as a control may stand under more than one key. Entries are
// cleared but kept, and SetGroupControl fills them again when the key is next used.
void ForgetGroupControl(CControl* control) {
  // A destroyed control must not be answered as a group's last clicked one.
  for (group_entry& e : g_groups)
    if (e.control == control) e.control = nullptr;
}
