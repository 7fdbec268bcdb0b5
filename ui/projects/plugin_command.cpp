// The browser plug-in mode (see plugin_command.h).
#include "ui/projects/plugin_command.h"

#include <cstdio>

#include "common/grow_buffer.h"
#include "common/text_file.h"
#include "platform/win32/menus.h"
#include "platform/win32/shell.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_app.h"
#include "ui/core/delvo_base.h"
#include "ui/core/delvo_resources.h"
#include "ui/core/online_library.h"
#include "ui/core/open_file.h"
#include "ui/core/screen_view_base.h"
#include "ui/projects/plugin_setup_dlg.h"

// Answers the numbered requests of a browser plug-in host and draws what the user sees while no
// project is open. PluginCommand passes each request on; creating the screen view also runs the
// version check, which compares two numbers from a downloaded text file with the running version.
// The banner and the context menu share one condition, a plug-in application type and an empty
// project name from query 104/8. Results travel in the return value and, for a new view, in the
// caller's GENERALCONTAINER.
const char16_t* const PLUGIN_DOWNLOAD_FOLDER = u"https://www.halvora.co.uk/downloads/DELVO/DelvoOCXRuntimeSetup/";

namespace {

constexpr COLORREF PLACEHOLDER = RGB(231, 227, 231);

// The plug-in hosts: 3 and 9 the network plug-ins, 10 the runtime browser
// plug-in.
bool plugin_host(int type) { return type == 3 || type == 9 || type == 10; }

// Without a core the answer is 5, a type that plugin_host rejects, so neither the banner nor the
// menu appears.
int app_type() {
  CDelvoBase* core = DelvoCore();
  return core ? core->EngineHost().app_type : 5;
}

CString version_text() { return DelvoVersionText(app_type()); }

void text_at(CDC* dc, int y, const CString& text) { dc->TextOut(50, y, text.GetString(), text.GetLength()); }

// A number at the start of a line: blanks and a sign allowed, 0 without
// digits.
int leading_number(const CString& line) {
  // A line such as "12 beta" gives 12, while "beta" or an empty line converts nothing and gives 0.
  int value = 0;
  return std::sscanf(line.ToUtf8().c_str(), "%d", &value) == 1 ? value : 0;
}

int create_view(GENERALCONTAINER* data) {
  CScreenViewBase* view = DelvoScreenView();
  if (!data) return 0;
  // A view that already has a window is refused with -1, since it cannot be created a second time;
  // nCode is cleared so that the caller does not take an old value for a window.
  if (!view || view->GetSafeHwnd()) {
    data->nCode = 0;
    return -1;
  }
  auto* parent = static_cast<CWnd*>(data->pName);
  CRect client(0, 0, 0, 0);
  if (parent) parent->GetClientRect(&client);
  if (!parent || !view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, client, parent, 1)) {
    data->nCode = 0;
    return 0;
  }
  // The cast to CWnd* comes before the cast to a number, so whoever reads nCode must turn it back
  // into a CWnd* and not into another class.
  data->nCode = reinterpret_cast<intptr_t>(static_cast<CWnd*>(view));
  // The check needs the window made above as the owner of its question and for finding the parent
  // it may close. A result of 0 from here can therefore come with a view in nCode: the view was
  // made, but the check did not return 1.
  const int checked = PluginVersionCheck(view);
  DelvoCommandProc(119, 1, nullptr);
  return checked == 1 ? 1 : 0;
}

int paint_placeholder(GENERALCONTAINER* data) {
  if (!data || !data->nCode) return 1;
  CDC* dc = nullptr;
  // pList is a tag here, not a list: null means that nCode holds a CDC*, 1 that it holds a raw
  // HDC, which FromHandle wraps.
  if (data->pList == nullptr) dc = reinterpret_cast<CDC*>(data->nCode);
  else if (reinterpret_cast<intptr_t>(data->pList) == 1) dc = CDC::FromHandle(reinterpret_cast<HDC>(data->nCode));
  if (!dc) return 1;  // no other kind of device context is known
  for (void* rect : {data->pData, data->pName})
    if (rect) dc->FillSolidRect(static_cast<const RECT*>(rect), PLACEHOLDER);
  dc->SetBkMode(TRANSPARENT);
  text_at(dc, 50, u"DelvoRuntime Browser Plugin");
  text_at(dc, 80, version_text());
  text_at(dc, 110, u"Please activate the control.");
  return 1;
}

}  // namespace

int RunPluginSetup() {
  CDlgPluginSetup dialog;
  return dialog.DoModal() == IDOK ? 1 : 0;
}

int PluginVersionCheck(CWnd* view) {
  if (!PluginStartupVersionCheck()) return 0;
  // The copy goes to the user's own download folder (never a shared one).
  const CString folder = InternetPackageFolder();
  CString chosen;
  const CString target = folder.IsEmpty() ? CString() : folder + u"/delvo_browser_plugin_config.txt";
  const bool fetched =
      !target.IsEmpty() && DelvoDownloadFile(PluginUpdateLocation() + u"delvo_browser_plugin_config.txt",
                                             target, CString(), 0, 0, CString(), &chosen) == 1;
  TextFile file;
  if (!fetched || file.Open(target.GetString(), TEXTFILE_READ, TEXTFILE_AUTO) != 0) {
    AfxMessageBox(u"Check for updates failed!", MB_OK);
    return 0;
  }
  CString line1, line2;
  char16_t* line = nullptr;
  // Both reads share one buffer: the first text is copied into line1 before the second read can
  // overwrite it, and the buffer is freed once after both.
  if (file.ReadLine(nullptr, &line) == 0 && line) line1 = line;
  if (file.ReadLine(nullptr, &line) == 0 && line) line2 = line;
  FreeGrowBuffer(line);
  file.Close();
  const int server_major = leading_number(line1), server_minor = leading_number(line2);
  // The minor number counts only when the majors are equal: against an installed 5.2, a server's
  // 5.3 or 6.0 is newer and 4.9 is not.
  const bool newer = server_major > DELVO_VERSION_MAJOR ||
                     (server_major == DELVO_VERSION_MAJOR && server_minor > DELVO_VERSION_MINOR);
  if (newer && ::MessageBoxW(view ? view->GetSafeHwnd() : nullptr,
                             u"A new version of the browser plugin is available.\n\nDo you want to download it?",
                             u"Delvo", MB_YESNO) == IDYES) {
    ShellExecuteW(nullptr, nullptr, PluginUpdateLocation().GetString(), nullptr, nullptr, SW_SHOWNORMAL);
    if (view && view->GetParent()) view->GetParent()->SendMessage(WM_CLOSE);
    return 0;
  }
  return 1;
}

BOOL DrawPluginBanner(CDC* dc, const CRect& client) {
  const int type = app_type();
  if (!plugin_host(type)) return FALSE;
  CString project;
  DelvoCommandProc(104, 8, &project);
  if (!project.IsEmpty()) return FALSE;
  dc->FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
  dc->SetBkMode(TRANSPARENT);
  text_at(dc, 50, type == 10 ? u"DelvoRuntime Browser Plugin" : type == 9 ? u"DelvoNet HTTP Plugin" : u"DelvoNet Plugin");
  text_at(dc, 80, version_text());
  text_at(dc, 110, u"Right click for setup and properties.");
  return TRUE;
}

bool PluginMenuAvailable() {
  if (!plugin_host(app_type())) return false;
  CString project;
  DelvoCommandProc(104, 8, &project);
  return project.IsEmpty();
}

BOOL TrackPluginMenu(CWnd* owner, CPoint screen_point) {
  if (!owner || !PluginMenuAvailable()) return FALSE;
  owner->SetFocus();
  HMENU menu = LoadMenuW(DelvoResourceModule(), MAKEINTRESOURCEW(188));
  if (!menu) return FALSE;
  // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND to the owner;
  // 0 means the menu was dismissed, which still counts as shown.
  const UINT chosen = UINT(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON | TPM_RETURNCMD, screen_point.x,
                                          screen_point.y, 0, owner->GetSafeHwnd(), nullptr));
  DestroyMenu(menu);
  owner->SetFocus();
  if (chosen == 32906) RunPluginSetup();
  return TRUE;
}

int PluginCommand(int sub, GENERALCONTAINER* data) {
  switch (sub) {
    case 0: return create_view(data);
    case 1:
      DelvoCommandProc(104, 121, nullptr);
      DelvoCommandProc(104, 122, nullptr);
      return 1;
    case 2: return paint_placeholder(data);
    case 3: {
      const auto* path = data ? static_cast<const CString*>(data->pData) : nullptr;
      return path ? Dll_OpenFileImpl(path->GetString(), 0, 0, 0) : -1;
    }
    case 4: return RunPluginSetup();
    case 5: return PluginVersionCheck(DelvoScreenView());
    default: return -1;
  }
}
