// Writing the project file: created anew as UTF-16 text with its comment
// line, then every stored property written through the profile writer in
// the order the reader expects them (see project.h). The whole file is
// written under a temporary name beside the project file and renamed over it
// only when complete, so a crash, a kill or a full disk part way through
// leaves the old project as it was.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/text_file.h"
#include "platform/files/paths.h"
#include "platform/framework/afxwin.h"
#include "platform/resources/resource_table.h"
#include "platform/win32/message_box.h"
#include "platform/win32/profile.h"
#include "ui/core/delvo_resources.h"
#include "ui/core/project.h"

namespace {

constexpr WORD PROJECT_TEMPLATE_ID = 1022;
constexpr char16_t FILE_TYPE[] = u"FILE";

// The early project file kept among the library's resources. Writing needs
// it to be there (a library whose resources are damaged writes nothing) but
// never copies it: the file is written from the object.
constexpr char EARLY_PROJECT_FILE[] =
    ";DELVO project File\r\n"
    ";____________________________________________\r\n"
    "[VERSION]\r\nmajor=23\r\nminor=4\r\n"
    "[PROPERTIES]\r\n"
    "[IMAGES]\r\ndir=Images\r\n"
    "[MODEL]\r\ndir=Model\r\n"
    "[MINI SCREENS]\r\ndir=Mini Screens\r\n"
    "[SCREENS]\r\ndir=Screens\r\n";

// The profile writer failed: the save is abandoned with the one message.
struct save_failed {};

// Keys gathered section by section in the order they come, then written a
// section at a time: a file written key by key is read and written again
// for every key, which made saving a project of many screens quadratic.
// The file is new, so each section is written whole where key-by-key
// writes would have appended it; a section with no keys is not written.
class writer {
 public:
  explicit writer(const CString& path) : m_path(path) {}
  void text(const char16_t* section, const char16_t* key, const CString& value) {
    CString line(key);
    line += u"=";
    line += value;
    lines_of(section).push_back(std::move(line));
  }
  void number(const char16_t* section, const char16_t* key, int value) {
    CString s;
    s.Format(u"%d", value);
    text(section, key, s);
  }
  void list(const char16_t* section, const CStringArray& entries) {
    std::vector<CString>& lines = lines_of(section);
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
      CString line;
      line.Format(u"%d=", int(i));
      line += entries[i];
      lines.push_back(std::move(line));
    }
  }
  void commit() {
    for (const auto& [section, lines] : m_sections) {
      if (lines.empty()) continue;
      std::u16string data;
      for (const CString& line : lines) {
        data.append(line.GetString(), size_t(line.GetLength()));
        data.push_back(u'\0');
      }
      data.push_back(u'\0');
      if (!WritePrivateProfileSectionW(section.GetString(), data.c_str(), m_path.GetString())) throw save_failed{};
    }
  }

 private:
  std::vector<CString>& lines_of(const char16_t* section) {
    for (auto& [name, lines] : m_sections)
      if (name == section) return lines;
    m_sections.emplace_back(CString(section), std::vector<CString>{});
    return m_sections.back().second;
  }

  CString m_path;
  std::vector<std::pair<CString, std::vector<CString>>> m_sections;
};

bool create_project_text(const CString& path) {
  TextFile file;
  if (file.Open(path.GetString(), TEXTFILE_CREATE, TEXTFILE_UTF16LE) != 0) return false;
  int used_default = 0;
  const int written = file.WriteText(&used_default, u";Delvo project file");
  return file.Close() == 0 && written == 0;
}

// A name beside `target` for the file being written. What a process that
// died while saving left behind is cleared first: its file, and the profile
// writer's own temporary of that file ("." + its name + ".tmp-...").
std::string temporary_beside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const size_t cut = target.find_last_of('/');
  const std::string folder = target.substr(0, cut + 1), prefix = "." + target.substr(cut + 1) + ".tmp-";
  if (DIR* listing = opendir(folder.empty() ? "." : folder.c_str())) {
    while (dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      const size_t at = name.rfind(prefix, 1);
      if (at == std::string::npos || (at == 1 && name[0] != '.')) continue;
      const pid_t owner = pid_t(std::atoi(name.c_str() + at + prefix.size()));
      if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH) unlink((folder + name).c_str());
    }
    closedir(listing);
  }
  return folder + prefix + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

}  // namespace

// The template lives in this library's own resource table, registered and
// looked up there whatever module state is current: the first project may
// be made while the host's module state is current, and a save often runs
// under another (a script's call through ScriptHost), whose resource handle
// finds nothing.
void RegisterProjectTemplate() {
  HINSTANCE module = DelvoResourceModule();
  if (plat_resource_find(module, FILE_TYPE, MAKEINTRESOURCEW(PROJECT_TEMPLATE_ID))) return;
  const std::string text = EARLY_PROJECT_FILE;
  plat_resource_register(module, FILE_TYPE, MAKEINTRESOURCEW(PROJECT_TEMPLATE_ID),
                         std::vector<uint8_t>(text.begin(), text.end()));
}

int CProject::CreateProjectFile() {
  if (!plat_resource_find(DelvoResourceModule(), FILE_TYPE, MAKEINTRESOURCEW(PROJECT_TEMPLATE_ID))) return 0;
  return create_project_text(strProjectFile) ? 1 : 0;
}

int CProject::SaveProjectFile(const char16_t* path) {
  // A project opened from a package or over the network is never written.
  if (nOpenMode == 1 || nOpenMode == 2) return 0;
  if (path) SetProjectFile(CString(path));
  if (strProjectFile.IsEmpty()) return 0;
  if (!plat_resource_find(DelvoResourceModule(), FILE_TYPE, MAKEINTRESOURCEW(PROJECT_TEMPLATE_ID))) return 0;
  const std::string target = plat_native_path(strProjectFile.ToUtf8(), true);
  if (target.empty()) return 0;
  const std::string temp = temporary_beside(target);
  const CString temp_name = CString::FromUtf8(temp);
  if (!create_project_text(temp_name)) {
    // Its temporary could not even be made (a full disk, a folder that
    // cannot be written): the user hears of it as of any failed save, and
    // the old file stays.
    unlink(temp.c_str());
    AfxMessageBox(u"Unable to save project.", MB_OK);
    return 0;
  }
  try {
    writer w(temp_name);
    w.number(u"VERSION", u"major", 51);
    w.number(u"VERSION", u"minor", 468);
    const char16_t* P = u"PROPERTIES";
    w.text(P, u"title", strTitle);
    w.number(P, u"Include filename in title", bIncludeFileNameInTitle);
    w.text(P, u"subject", strSubject);
    w.text(P, u"author", strAuthor);
    w.text(P, u"organisation", strOrganisation);
    w.text(P, u"comments", strComments);
    w.text(P, u"initial screen", strInitialScreen);
    w.text(P, u"help file", strHelpFile);
    w.text(P, u"icon file", strIconFile);
    w.text(P, u"exit message", strExitMessage);
    w.text(P, u"Website", strWebsite);
    w.text(P, u"Parent Project", strParentProject);
    if (!strCustomGraphSet.IsEmpty()) w.text(P, u"Custom Graph Set", strCustomGraphSet);
    w.number(P, u"TrvInfoSensTornado_StartAsMini", bTornadoStartAsMini);
    w.number(P, u"TrvInfoSensTornado_CentreOnScreen", bTornadoCentreOnScreen);
    w.number(P, u"TrvInfoSensTornado_MiniX", nTornadoMiniX);
    w.number(P, u"TrvInfoSensTornado_MiniY", nTornadoMiniY);
    w.number(P, u"TrvInfoSensTornado_MiniWidth", nTornadoMiniWidth);
    w.number(P, u"TrvInfoSensTornado_MiniHeight", nTornadoMiniHeight);
    w.number(P, u"TrvInfoSensTornado_StartTornado", bTornadoStart);
    w.number(P, u"ToolTip Enable Word Wrap", bToolTipWordWrap);
    w.number(P, u"ToolTip Word Wrap Line Length", nToolTipLineLength);
    w.number(P, u"Save Delvo Strings In CIN Files", bSaveStringsInCin);
    w.number(P, u"Reset StringVars", bResetStringVars);
    w.number(P, u"Start Excel", bStartExcel);
    w.number(P, u"resize", bResize);
    w.number(P, u"Screen Size X", nScreenSizeX);
    w.number(P, u"Screen Size Y", nScreenSizeY);
    w.number(P, u"use HTML help", bUseHtmlHelp);
    w.number(P, u"Startup Toolbars", bStartupToolbars);
    w.number(P, u"Debug Mode", nDebugMode);
    // The key holds the start-up state the properties edit; the state a
    // screen toggles while the project runs starts from it on every open.
    w.number(P, u"Startup WIP", bStartupWip);
    w.number(P, u"Startup Menubar", bStartupMenubar);
    w.number(P, u"Startup Statusbar", bStartupStatusbar);
    w.number(P, u"Flexitune Sliders simulate on change", bFlexituneSlidersSimulate);
    w.number(P, u"use navigation", bUseNavigation);
    w.number(P, u"disable replay", bDisableReplay);
    w.number(P, u"Use Custom Menu", bUseCustomMenu);
    w.text(u"IMAGES", u"dir", strImagesDir);
    w.text(u"IMAGES", u"splash screen", strSplashScreen);
    const char16_t* S = u"publish settings";
    w.number(S, u"Package Install Settings", publish.nPackageInstallSettings);
    w.number(S, u"Check On Startup", publish.bCheckOnStartup);
    w.number(S, u"Specify Password", publish.bSpecifyPassword);
    w.text(u"MODEL", u"dir", strModelDir);
    w.text(u"MODEL", u"model file", strModelFile);
    w.text(u"MODEL", u"toolset", toolset.GetFileName());
    w.number(u"MODEL", u"views", GetViewCount());
    w.text(u"SCREENS", u"dir", strScreensDir);
    w.list(u"SCREENS", arrScreens);
    w.text(u"MINI SCREENS", u"dir", strMiniScreensDir);
    w.list(u"MINI SCREENS", arrMiniScreens);
    w.list(u"SUBPROJECTS", arrSubProjects);
    w.commit();
    // The replaced file keeps its permissions.
    struct stat old;
    if (stat(target.c_str(), &old) == 0) chmod(temp.c_str(), old.st_mode & 07777);
    if (!plat_rename_file(temp, target)) throw save_failed{};
    return 1;
  } catch (...) {
    unlink(temp.c_str());
    AfxMessageBox(u"Unable to save project.", MB_OK);
    return 0;
  }
}
