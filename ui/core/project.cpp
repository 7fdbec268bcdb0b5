// The project object: fields, folders, reading the project file, opening
// the project and its model (see project.h).
#include "ui/core/project.h"
#include "ui/core/host_folder.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "common/grow_buffer.h"
#include "common/ini_file.h"
#include "common/text_file.h"
#include "platform/files/folder_trust.h"
#include "platform/files/paths.h"
#include "platform/framework/afxwin.h"
#include "platform/text/unicode.h"
#include "platform/win32/files.h"
#include "platform/win32/message_box.h"
#include "platform/win32/metrics.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/open_file.h"
#include "ui/core/package_unpack.h"
#include "ui/core/package_entry.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/screen_view_base.h"
#include "ui/core/set_cur_dir.h"
#include "ui/core/user_open.h"

namespace {

// The fallback for a project that names no website: SetDefaults and LoadProjectFile both put it in
// first, and a "Website" key that is present and not empty then replaces it.
constexpr char16_t MAKER_WEBSITE[] = u"https://www.halvora-systems.example/";

// The length is tested first, so a text shorter than the suffix is simply no match. "Plant.QPM"
// ends in ".qpm" here, as case is ignored.
bool ends_nocase(const CString& text, const char16_t* suffix) {
  const int n = int(std::char_traits<char16_t>::length(suffix));
  return text.GetLength() >= n && text.Right(n).CompareNoCase(suffix) == 0;
}

// An empty folder stays empty: with a backslash added, a name joined to it would start at the root
// instead of being relative. A folder already ending in either separator is returned unchanged.
CString with_backslash(const CString& folder) {
  if (folder.IsEmpty()) return folder;
  const char16_t last = folder[folder.GetLength() - 1];
  return last == u'\\' || last == u'/' ? folder : folder + u"\\";
}

// The whole text of a file of the mounted package, decoded by its mark.
bool package_text(const CString& path, CString& text) {
  std::string bytes;
  // An empty file counts as a failure like an unreadable one, and `text` is then left as the
  // caller had it.
  if (ReadPackageEntry(path, bytes) != package_entry_read::read || bytes.empty()) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  // The two marks are the same character in either byte order: FF FE means the low byte comes
  // first, FE FF the high byte. The bytes 41 00 after FF FE give "A", as do 00 41 after FE FF.
  if (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    const bool little = b[0] == 0xFF;
    std::u16string w;
    // Starts behind the two-byte mark and takes whole pairs only: of 5 bytes the pair at 2 is read
    // and the odd byte at 4 is dropped.
    for (size_t i = 2; i + 1 < size; i += 2)
      w += char16_t(little ? b[i] | (b[i + 1] << 8) : (b[i] << 8) | b[i + 1]);
    text = CString(w);
  } else if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    // The three bytes of the UTF-8 mark are skipped, or they would stand as a character before the
    // first line and hide a section header there.
    text = CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(b) + 3, size - 3));
  } else {
    // Without a mark each byte is one character of code page 1252; UTF-8 is recognised by its mark
    // alone.
    text = CString::FromCodePage(1252, std::string_view(reinterpret_cast<const char*>(b), size));
  }
  return true;
}

// A line "[name]" (spaces allowed inside the brackets) is the header of the
// section "name", compared as settings files do, case ignored: a line that
// merely contains the header text (a value "[Screens]") is not one.
bool is_section_header(const CString& line, bool* named, const char16_t* section) {
  // The length test comes first because both ends are indexed, and it keeps a lone "[" from being
  // its own closing bracket. "[]" is a header with an empty name.
  const bool header = line.GetLength() >= 2 && line[0] == u'[' && line[line.GetLength() - 1] == u']';
  if (header) {
    CString name = line.Mid(1, line.GetLength() - 2);
    // "[ Screens ]" thus names the section "Screens". `*named` is written for headers only, so
    // callers set it to false before the call.
    name.Trim(u" \t");
    *named = name.CompareNoCase(section) == 0;
  }
  return header;
}

// Calls `visit` with each trimmed line of the section of a package file's
// text, up to the next section or until `visit` answers false.
template <class Visit>
void visit_package_section(const CString& text, const char16_t* section, Visit visit) {
  bool in_section = false;
  // `at` may equal the length, so a last line without a newline is still visited. For "a\nb"
  // (length 3) the second pass finds no newline, ends at 3 and sets `at` to 4, which stops the
  // loop.
  for (int at = 0; at <= text.GetLength();) {
    int end = text.Find(u'\n', at);
    if (end < 0) end = text.GetLength();
    CString line = text.Mid(at, end - at);
    at = end + 1;
    // Trimming also takes the carriage return that a CRLF file leaves at the end, without which
    // the closing bracket of a header would not be the last character.
    line.Trim();
    bool named = false;
    const bool header = is_section_header(line, &named, section);
    if (!in_section) {
      // The header line itself is not given to `visit`; reading starts with the line after it.
      in_section = header && named;
      continue;
    }
    // The next header ends the section whatever its name, so a second section of the same name
    // further down is not read. Blank lines do reach `visit`, which has to pass over them.
    if (header || !visit(line)) return;
  }
}

// The largest screen a project is laid out for: the largest display made
// (8K). A project naming more (2147483647 took seconds and half a
// gigabyte to lay out a frame no display shows) is laid out for this.
constexpr SIZE LARGEST_DESIGN_SIZE{7680, 4320};

}  // namespace

// Limits a stored width (`across`) or height. 10000 becomes 7680 across and 4320 down; 0 and
// negative values become -1, the value Reset also uses for a size not set.
int CProject::DesignSize(int stored, bool across) {
  const int largest = across ? LARGEST_DESIGN_SIZE.cx : LARGEST_DESIGN_SIZE.cy;
  return stored < 1 ? -1 : std::min(stored, largest);
}

bool ReadPackageFileText(const CString& path, CString& text) { return package_text(path, text); }

// A key of a project file inside the package: the lines after the section's
// own line, up to the next section.
int ReadPackageProfileString(const char16_t* section, const char16_t* key, CString& value, const CString& path) {
  // Emptied before anything can fail, so an unreadable file, a missing section and a missing key
  // all leave an empty value and answer 0.
  value.Empty();
  CString text;
  if (!package_text(path, text)) return 0;
  // The key as written, without blanks around it, compared whole.
  CString k = key;
  k.Trim();
  int result = 0;
  visit_package_section(text, section, [&](const CString& line) {
    // Only the start of the line is compared here; the character after the key is checked below,
    // once it is known that the line goes on.
    if (line.GetLength() < k.GetLength() || line.Left(k.GetLength()).CompareNoCase(k) != 0) return true;
    // A line that is the key and nothing more, without "=", ends the search with an empty value;
    // later lines are not tried.
    if (k.GetLength() >= line.GetLength()) return false;
    int i = k.GetLength();
    while (i < line.GetLength() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    // Blanks may stand between key and "=". For the key "title", the line "title2=x" has a "2" at
    // this place, so it belongs to another key and the search goes on.
    if (i >= line.GetLength() || line[i] != u'=') return true;
    // Everything behind the first "=" is the value: "title = A = B" gives "A = B" once trimmed,
    // and the method answers 5.
    value = line.Mid(i + 1);
    value.Trim();
    // The answer is the length of the value, so a key with an empty value and a missing key both
    // give 0.
    result = value.GetLength();
    return false;
  });
  return result;
}

namespace {

// The keys of one section of the project file with their values, in one
// pass, by the rules ProfileString reads a single key with (the first of a
// repeated key counts): lists of thousands of screens were read key by key,
// the whole file each time.
std::map<CString, CString> section_entries(const char16_t* section, const CString& path, bool in_package) {
  // Returned empty when the file cannot be read or the section is missing, so callers see no
  // difference between the two.
  std::map<CString, CString> entries;
  const auto add = [&](CString key, const CString& value) {
    // Keys are stored in lower case, so lookups must use lower case too. emplace leaves an
    // existing entry alone, which is what makes the first of a repeated key count.
    key.MakeLower();
    entries.emplace(key, value);
  };
  if (in_package) {
    CString text;
    if (!package_text(path, text)) return entries;
    visit_package_section(text, section, [&](const CString& line) {
      const int eq = line.Find(u'=');
      // Skips a line without "=" (-1) and one that starts with it (0), as neither has a key.
      if (eq <= 0) return true;
      CString key = line.Left(eq);
      // The line was trimmed by visit_package_section, so only the blanks between key and "=" are
      // left to take off.
      key.TrimRight(u" \t");
      CString value = line.Mid(eq + 1);
      value.Trim();
      add(key, value);
      return true;
    });
    return entries;
  }
  TextFile file;
  if (file.Open(path.GetString(), TEXTFILE_READ, TEXTFILE_AUTO) != 0) return entries;
  // One buffer serves all lines: ReadLine fills it and may replace it, so each line is copied into
  // a CString before use, and the buffer is freed once after the loop.
  char16_t* raw = nullptr;
  bool in_section = false;
  while (file.ReadLine(nullptr, &raw) == 0) {
    CString line = raw;
    line.Trim(u" \t");
    bool named = false;
    const bool header = is_section_header(line, &named, section);
    if (!in_section) {
      in_section = header && named;
      continue;
    }
    if (header) break;
    const int eq = line.Find(u'=');
    if (eq < 0) continue;
    CString key = line.Left(eq);
    key.Trim(u" \t");
    // Cut to 4096 characters, the size ProfileString gives its own read, so a long value comes out
    // no longer here than there.
    add(key, line.Mid(eq + 1).Left(4096));
  }
  FreeGrowBuffer(raw);
  file.Close();
  return entries;
}

int to_int(const CString& text, int def) {
  // The default stands in for an empty text only. "12px" gives 12, and a text without a leading
  // number such as "abc" gives 0, not the default.
  if (text.IsEmpty()) return def;
  const std::string s = text.ToUtf8();
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  return end == s.c_str() ? 0 : int(v);
}

}  // namespace

int CheckFileExists(const CString& path, int show) {
  // Attributes exist for folders as well, so a folder also counts as present. The message appears
  // for `show` equal to 1 and for no other value.
  if (GetFileAttributesW(path.GetString()) != INVALID_FILE_ATTRIBUTES) return 1;
  if (show == 1) {
    CString text;
    text.Format(u"File not found : %s", path.GetString());
    AfxMessageBox(text, MB_OK);
  }
  return 0;
}

SIZE DelvoDesktopSize() {
  // With neither a main window nor a host window a fixed size is answered instead of asking the
  // system. LoadProjectFile takes this size where the project file gives none.
  if (!AfxGetMainWnd() && !DelvoHostWindow()) return SIZE{1024, 768};
  return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

CProject* CProject::Instance() {
  // Made at the first call and kept until the program ends, so callers must not delete it.
  // CreateNewProject makes separate objects of the same class for scratch work.
  static CProject project;
  return &project;
}

CProject::CProject() {
  RegisterProjectTemplate();
  // Gives the fields their starting values. There are no links yet, so the ReleaseExternalLinks
  // call inside tells no view.
  Reset();
}

CProject::~CProject() {
  ClearStringVars();
  // The views are gone by now: nothing is told.
  for (auto& link : m_links)
    if (link) link->Destroy();
  m_links.clear();
}

void CProject::Reset() {
  // Goes first, while the fields still describe the project the links were made for.
  ReleaseExternalLinks();
  strAuthor = strComments = strOrganisation = strProjectFile = strHelpFile = strIconFile = strImagesDir =
      strGraphsDir = strScriptsFolder = strMiniScreensDir = strSubProjectsFolder = strModelDir = strModelFile =
          strScreensDir = strSplashScreen = strInitialScreen = strSubject = strExitMessage = strTitle = strWebsite =
              strParentProject = strCommonDir = strPackageProjectFile = strPackageRoot = strPackageFolder =
                  strPackageModelFile = strModelFolder = strCustomGraphSet = CString();
  fScaleX = fScaleY = 1.0f;
  publish = PackagePublishSettings();
  arrPackageFiles.RemoveAll();
  arrMappingNames.RemoveAll();
  arrMappingTexts.RemoveAll();
  arrMappingActions.RemoveAll();
  ClearStringVars();
  arrMiniScreens.RemoveAll();
  arrSubProjects.RemoveAll();
  arrScreens.RemoveAll();
  // More than clearing a field: the working folder of an open package is removed from disk here.
  SetPackageWorkFolder(std::string());
  toolset.Clear();
  // The mode decides where names are looked up: 1 reads the project file from the mounted package,
  // other values read it from disk. Mode 2 also hands the string variables to DelvoCommandProc.
  nOpenMode = 0;
  bModelLoaded = 0;
  bResize = 1;
  bResetStringVars = 1;
  bStartExcel = 0;
  bTornadoStart = 0;
  bTornadoStartAsMini = 0;
  bTornadoCentreOnScreen = 1;
  // -1 stands for no position or size given. LoadProjectFile passes the current values of these
  // four as defaults, so a missing key leaves them as they are.
  nTornadoMiniX = nTornadoMiniY = nTornadoMiniWidth = nTornadoMiniHeight = -1;
  bToolTipWordWrap = 0;
  nToolTipLineLength = 600;
  bSaveStringsInCin = 0;
  bIncludeFileNameInTitle = bUseHtmlHelp = bUseNavigation = bDisableReplay = bStartupStatusbar =
      bFlexituneSlidersSimulate = 0;
  bConfirmDiscardChanges = bWipState = bStartupWip = bStartupToolbars = bStartupMenubar = 1;
  nPackageInstall = 3;
  bUseCustomMenu = 0;
  nDebugMode = 0;
  fGameInterval = 1.0f;
  pParameters = GetParameters();
  nScreenSizeX = nScreenSizeY = -1;
  // Without a main window the size stays -1 by -1. The window test comes first, so the fixed size
  // of DelvoDesktopSize is not what gets stored here.
  if (AfxGetMainWnd()) {
    const SIZE desktop = DelvoDesktopSize();
    nScreenSizeX = desktop.cx;
    nScreenSizeY = desktop.cy;
  }
}

// Sets the values of a new project, which OpenProject also lays down before reading, so that a
// missing key falls back to them. The image, model, screen and mini screen folder names are left
// alone: CreateNewProject sets them before calling this and counts on it.
void CProject::SetDefaults() {
  nViews = 0;
  // Always this name (a new project that was never read back listed its
  // whole folder as its Common files).
  strCommonDir = u"COMMON";
  strAuthor.Empty();
  strOrganisation.Empty();
  fGameInterval = 1.0f;
  bIncludeFileNameInTitle = bResize = bStartExcel = bUseHtmlHelp = bUseNavigation = bDisableReplay =
      bStartupStatusbar = bFlexituneSlidersSimulate = 0;
  bConfirmDiscardChanges = bWipState = bStartupWip = bStartupToolbars = bStartupMenubar = 1;
  bUseCustomMenu = 0;
  publish = PackagePublishSettings();
  strComments.Empty();
  strTitle.Empty();
  strSubject.Empty();
  strSplashScreen.Empty();
  strModelFile.Empty();
  strHelpFile.Empty();
  strExitMessage.Empty();
  strCustomGraphSet.Empty();
  // An empty value makes GetModelFolder work the folder out again at its next call.
  strModelFolder.Empty();
  strWebsite = MAKER_WEBSITE;
  CDelvoBase* core = DelvoCore();
  // Without a core the type counts as 5, so the initial screen is cleared; with types 3 and 9 it
  // is kept.
  const int type = core ? core->EngineHost().app_type : 5;
  if (type != 3 && type != 9) strInitialScreen.Empty();
  arrScreens.RemoveAll();
  arrMiniScreens.RemoveAll();
  arrSubProjects.RemoveAll();
}

void CProject::SetProjectFile(const CString& path) {
  // Names have no short forms here; the long form is the full path, so the
  // folders built from it stay right when the current folder changes.
  strProjectFile = path;
  // In package mode the path is a name inside the mounted package, not on disk, and completing it
  // against the current folder would spoil it.
  if (nOpenMode != 1 && !path.IsEmpty()) {
    std::vector<char16_t> buffer(4097, 0);
    const DWORD n = GetFullPathNameW(path.GetString(), 4096, buffer.data(), nullptr);
    // 0 means the call failed, and 4096 or more that the full path did not fit. Either way the
    // path stays as it was given.
    if (n > 0 && n < 4096) strProjectFile = CString(buffer.data());
  }
  // The cached model folder was built from the previous project file, so it must go whenever the
  // file changes.
  strModelFolder.Empty();
}

// Gives the folder with its trailing separator: "D:\Work\Demo\a.x" gives "D:\Work\Demo\". The
// answer is 1 in every case, and for a path of fewer than 5 characters `out` is not touched, so
// pass an empty string and test that.
int CProject::GetProjectFolder(CString& out) const {
  if (nOpenMode == 1) {
    out = strPackageFolder;
    return 1;
  }
  if (strProjectFile.GetLength() < 5) return 1;
  // Either separator may come last in a mixed path; the larger index is the last one, and -1 means
  // there is none.
  const int at = std::max(strProjectFile.ReverseFind(u'\\'), strProjectFile.ReverseFind(u'/'));
  out = at >= 0 ? strProjectFile.Left(at + 1) : CString();
  return 1;
}

// Climbs two levels above the project's own folder, which leads from a subproject to its parent:
// "D:\Main\SubProjects\Part\" is stripped to "D:\Main\SubProjects\Part", then cut to
// "D:\Main\SubProjects" and to "D:\Main". Unlike GetProjectFolder it gives no trailing separator.
int CProject::GetParentFolder(CString& out) const {
  CString folder;
  GetProjectFolder(folder);
  // The trailing separators must go first, or the next cut would remove only them and the result
  // would be one level too deep.
  while (!folder.IsEmpty() && (folder[folder.GetLength() - 1] == u'\\' || folder[folder.GetLength() - 1] == u'/'))
    folder = folder.Left(folder.GetLength() - 1);
  for (int up = 0; up < 1; ++up) {
    const int at = std::max(folder.ReverseFind(u'\\'), folder.ReverseFind(u'/'));
    folder = at >= 0 ? folder.Left(at) : CString();
  }
  const int at = std::max(folder.ReverseFind(u'\\'), folder.ReverseFind(u'/'));
  out = at >= 0 ? folder.Left(at) : CString();
  return 1;
}

CString CProject::GetModelFolder() {
  if (nOpenMode == 1) return GetPackageModelFolder();
  // Built once and kept. Code that changes strModelDir or the project file must empty
  // strModelFolder, as SetProjectFile and LoadProjectFile do, or the old folder is returned.
  if (!strModelFolder.IsEmpty()) return strModelFolder;
  CString folder;
  GetProjectFolder(folder);
  // Nothing is cached in this case, so a later call with a project file set works normally.
  if (folder.IsEmpty()) return CString();
  // The project folder already ends in a separator. With "MODEL" the result is "D:\Demo\MODEL\";
  // with an empty model folder name it is the project folder itself, without a doubled backslash.
  strModelFolder = folder + strModelDir + (strModelDir.IsEmpty() ? u"" : u"\\");
  return strModelFolder;
}

void CProject::SetPackageWorkFolder(const std::string& folder) {
  // The project owns one working folder at a time, and giving it another removes the old one from
  // disk. Setting the same folder again must not delete it, hence the comparison.
  if (!m_workFolder.empty() && m_workFolder != folder) RemovePackageWorkFolder(m_workFolder);
  m_workFolder = folder;
}

CString CProject::GetPackageModelFolder() const {
  // The subfolder is appended directly, so the stored working folder has to end in a separator.
  return m_workFolder.empty() ? CString() : CString::FromUtf8(m_workFolder) + u"tmpModel\\";
}

CString CProject::GetScriptsFolder() {
  CString folder;
  GetProjectFolder(folder);
  strScriptsFolder = folder + u"Scripts";
  return strScriptsFolder;
}

int CProject::FileExists(const CString& path, int show) {
  if (nOpenMode == 1) {
    CString name = path;
    // Names in the mounted search path use "/", while the callers build theirs with backslashes.
    // `show` has no effect here: a file missing from the package brings no message.
    name.Replace(u"\\", u"/");
    return UCODE_PHYSFS_exists(name.GetString()) ? 1 : 0;
  }
  return CheckFileExists(path, show);
}

// Names that differ only in case count as the same, and the list is then left unchanged with the
// answer 0.
int CProject::AddName(CStringArray& list, const CString& name) {
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list[i].CompareNoCase(name) == 0) return 0;
  list.Add(name);
  return 1;
}

int CProject::RemoveName(CStringArray& list, const CString& name) {
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list[i].CompareNoCase(name) == 0) {
      // Leaves straight after the removal, because the following entries move down and the loop's
      // index would skip one. Only the first match is removed.
      list.RemoveAt(i);
      return 1;
    }
  return 0;
}

CString CProject::ProfileString(const char16_t* section, const char16_t* key) {
  CString value;
  if (nOpenMode == 1) {
    ReadPackageProfileString(section, key, value, strProjectFile);
    return value;
  }
  // One character more than the reader is told about, and all zero, so the text is ended even when
  // the value fills all 4096.
  std::vector<char16_t> buffer(4097, 0);
  const int n = ReadProfileStringFromTextFile(section, key, u"", buffer.data(), 4096, strProjectFile.GetString());
  // A negative result is taken as no text. Callers get an empty string for a missing key as well
  // as for an empty one.
  return CString(buffer.data(), std::max(n, 0));
}

int CProject::ProfileInt(const char16_t* section, const char16_t* key, int def) {
  return to_int(ProfileString(section, key), def);
}

void CProject::ProfileText(const char16_t* section, const char16_t* key, CString& field) {
  const CString value = ProfileString(section, key);
  // An empty or missing value leaves the field alone. A value set beforehand therefore acts as the
  // default, and a project file cannot blank such a field by giving its key no value.
  if (!value.IsEmpty()) field = value;
}

// Appends to the list without clearing it, so the caller empties it first; OpenProject does so
// through SetDefaults.
void CProject::ReadList(const char16_t* section, CStringArray& list) {
  const std::map<CString, CString> entries = section_entries(section, strProjectFile, nOpenMode == 1);
  for (int i = 0;; ++i) {
    CString key;
    key.Format(u"%d", i);
    const auto found = entries.find(key);
    // The keys are numbered from 0, and the first gap or empty value ends the list: with keys 0, 1
    // and 3 only the first two entries are taken.
    if (found == entries.end() || found->second.IsEmpty()) break;
    list.Add(found->second);
  }
}

// The argument is not used: everything is read from strProjectFile, so SetProjectFile and the open
// mode must be set before the call. When something throws, the answer is 0 and the fields read up
// to then keep their new values.
int CProject::LoadProjectFile(const CString&) {
  try {
    strInitialScreen.Empty();
    const int major = ProfileInt(u"VERSION", u"major", 1);
    const int minor = ProfileInt(u"VERSION", u"minor", 1);
    // From major version 52 on the minor number may start low again, so the tests on `minor` below
    // must be skipped. Version 52.0 thus counts as newer than 51.320.
    const bool newer = major > 51;
    ProfileText(u"PROPERTIES", u"title", strTitle);
    ProfileText(u"PROPERTIES", u"subject", strSubject);
    ProfileText(u"PROPERTIES", u"author", strAuthor);
    ProfileText(u"PROPERTIES", u"organisation", strOrganisation);
    ProfileText(u"PROPERTIES", u"comments", strComments);
    ProfileText(u"PROPERTIES", u"help file", strHelpFile);
    ProfileText(u"PROPERTIES", u"icon file", strIconFile);
    ProfileText(u"PROPERTIES", u"exit message", strExitMessage);
    strWebsite = MAKER_WEBSITE;
    ProfileText(u"PROPERTIES", u"Website", strWebsite);
    ProfileText(u"PROPERTIES", u"Custom Graph Set", strCustomGraphSet);
    bIncludeFileNameInTitle = ProfileInt(u"PROPERTIES", u"Include filename in title", 0);
    // Assigned directly, not through ProfileText, so a file without this key clears the parent
    // project.
    strParentProject = ProfileString(u"PROPERTIES", u"Parent Project");
    strCommonDir = u"COMMON";
    if (nOpenMode != 1) {
      CString folder;
      GetProjectFolder(folder);
      strSubProjectsFolder = folder + u"SubProjects";
    }
    nDebugMode = ProfileInt(u"PROPERTIES", u"Debug Mode", 0);
    bResize = ProfileInt(u"PROPERTIES", u"resize", 0);
    bStartExcel = ProfileInt(u"PROPERTIES", u"Start Excel", 0);
    bResetStringVars = ProfileInt(u"PROPERTIES", u"Reset StringVars", 1);
    bSaveStringsInCin = ProfileInt(u"PROPERTIES", u"Save Delvo Strings In CIN Files", 0);
    // The current value is the default for this group of keys, so a file that lacks one keeps what
    // was set before.
    bTornadoStartAsMini = ProfileInt(u"PROPERTIES", u"TrvInfoSensTornado_StartAsMini", bTornadoStartAsMini);
    bTornadoCentreOnScreen = ProfileInt(u"PROPERTIES", u"TrvInfoSensTornado_CentreOnScreen", bTornadoCentreOnScreen);
    nTornadoMiniX = ProfileInt(u"PROPERTIES", u"TrvInfoSensTornado_MiniX", nTornadoMiniX);
    nTornadoMiniY = ProfileInt(u"PROPERTIES", u"TrvInfoSensTornado_MiniY", nTornadoMiniY);
    nTornadoMiniWidth = ProfileInt(u"PROPERTIES", u"TrvInfoSensTornado_MiniWidth", nTornadoMiniWidth);
    nTornadoMiniHeight = ProfileInt(u"PROPERTIES", u"TrvInfoSensTornado_MiniHeight", nTornadoMiniHeight);
    bTornadoStart = ProfileInt(u"PROPERTIES", u"TrvInfoSensTornado_StartTornado", 0);
    bToolTipWordWrap = ProfileInt(u"PROPERTIES", u"ToolTip Enable Word Wrap", bToolTipWordWrap);
    nToolTipLineLength = ProfileInt(u"PROPERTIES", u"ToolTip Word Wrap Line Length", nToolTipLineLength);
    // Old variables are dropped only for exactly 1; with any other value they carry over into the
    // project being opened.
    if (bResetStringVars == 1) ClearStringVars();
    const SIZE desktop = DelvoDesktopSize();
    // Files with a minor version above 255 store width and height as numbers; earlier ones store a
    // single number that picks a size from the table below.
    if (newer || minor > 255) {
      nScreenSizeX = DesignSize(ProfileInt(u"PROPERTIES", u"Screen Size X", desktop.cx), true);
      nScreenSizeY = DesignSize(ProfileInt(u"PROPERTIES", u"Screen Size Y", desktop.cy), false);
    } else {
      static const SIZE sizes[] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864}, {1280, 960},
                                   {1280, 1024}, {1600, 1024}, {1600, 1200}, {1280, 768}};
      int index = ProfileInt(u"PROPERTIES", u"Screen Size", 0);
      // Up to minor version 209 the numbering was shorter: 5 becomes 6, which is 1280 by 1024, and
      // 6 becomes 8, which is 1600 by 1200. The "else" matters, or an old 5 would be turned into 6
      // and then into 8.
      if (minor <= 209 && index == 5) index = 6;
      else if (minor <= 209 && index == 6) index = 8;
      // The stored number counts from 1. The default 0, and anything outside 1 to 9, gives the
      // desktop's size.
      const SIZE size = index >= 1 && index <= 9 ? sizes[index - 1] : desktop;
      nScreenSizeX = size.cx;
      nScreenSizeY = size.cy;
    }
    bUseHtmlHelp = ProfileInt(u"PROPERTIES", u"use HTML help", 0);
    bStartupToolbars = ProfileInt(u"PROPERTIES", u"Startup Toolbars", 1);
    bStartupMenubar = ProfileInt(u"PROPERTIES", u"Startup Menubar", 1);
    bStartupStatusbar = ProfileInt(u"PROPERTIES", u"Startup Statusbar", 1);
    bStartupWip = ProfileInt(u"PROPERTIES", u"Startup WIP", 1);
    bWipState = bStartupWip;
    bUseNavigation = ProfileInt(u"PROPERTIES", u"use navigation", 1);
    bDisableReplay = ProfileInt(u"PROPERTIES", u"disable replay", 0);
    // The key is spelled "Silders" in files up to minor version 320. That spelling must stay, or
    // the setting of those files would no longer be found.
    bFlexituneSlidersSimulate =
        ProfileInt(u"PROPERTIES", newer || minor > 320 ? u"Flexitune Sliders simulate on change"
                                                        : u"Flexitune Silders simulate on change", 0);
    strGraphsDir = u"Graphs";
    ProfileText(u"IMAGES", u"splash screen", strSplashScreen);
    // A package password is never read from (nor written to) the project
    // file: the file travels inside the package, and nothing checks it.
    publish.nPackageInstallSettings =
        ProfileInt(u"publish settings", u"Package Install Settings", publish.nPackageInstallSettings);
    publish.bCheckOnStartup = ProfileInt(u"publish settings", u"Check On Startup", publish.bCheckOnStartup);
    publish.bSpecifyPassword = ProfileInt(u"publish settings", u"Specify Password", publish.bSpecifyPassword);
    for (const folder_key& key : FolderKeys()) ProfileText(key.section, u"dir", this->*key.field);
    ProfileText(u"MODEL", u"model file", strModelFile);
    // Only the file name is noted here; OpenModel loads the toolset once the engine has the model.
    toolset.SetFileName(ProfileString(u"MODEL", u"toolset"));
    // strModelDir may just have changed, so a folder cached from its earlier value must not be
    // used.
    strModelFolder.Empty();
    if (newer || minor > 305) {
      bUseCustomMenu = ProfileInt(u"PROPERTIES", u"Use Custom Menu", 1);
    } else {
      CString folder;
      GetProjectFolder(folder);
      // Files up to minor version 305 have no key for this: a custom.menu in the screens folder
      // turns it on. strScreensDir must therefore have been read by the loop over FolderKeys
      // above.
      bUseCustomMenu = FileExists(folder + strScreensDir + u"\\custom.menu", 0);
    }
    ReadList(u"SCREENS", arrScreens);
    ReadList(u"SUBPROJECTS", arrSubProjects);
    ProfileText(u"PROPERTIES", u"initial screen", strInitialScreen);
    ReadList(u"MINI SCREENS", arrMiniScreens);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Answers 1 for a project opened and 0 for one refused. The file name and the defaults are set
// before the checks, so after a 0 this object no longer holds the previous project.
int CProject::OpenProject(const CString& path) {
  if (path.IsEmpty()) return 0;
  SetProjectFile(path);
  // ProfileInt reads strProjectFile, which is why the path is set first. A file without a version
  // gives 1 and takes the route for old projects below.
  const int major = ProfileInt(u"VERSION", u"major", 1);
  SetDefaults();
  SetProjectFile(path);
  if (major > 1) {
    LoadProjectFile(path);
    // A project file that names its first screen names its screens' folder
    // after it: one without the folder was cut short, and its screens would
    // be looked for in the wrong place.
    if (!strInitialScreen.IsEmpty() && strScreensDir.IsEmpty()) {
      CString text;
      text.Format(u"The project file %s is incomplete: its [SCREENS] section is missing.",
                  DelvoShownPath(path).GetString());
      // The core shows the message when there is one; before it exists, or without it, the
      // framework's own box does. The other refusals in this method do the same.
      CDelvoBase* core = DelvoCore();
      if (core) core->ShowMessageBox(text.GetString(), MB_OK | MB_ICONSTOP);
      else AfxMessageBox(text, MB_OK | MB_ICONSTOP);
      return 0;
    }
  } else if (!ReadsAsProject()) {
    // Only a file that reads as a project is offered the conversion: any
    // other file is named and refused.
    CString text;
    text.Format(u"%s is not a Delvo project.", path.GetString());
    CDelvoBase* core = DelvoCore();
    if (core) core->ShowMessageBox(text.GetString(), MB_OK | MB_ICONSTOP);
    else AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return 0;
  } else {
    CDelvoBase* core = DelvoCore();
    const char16_t* question =
        u"This project was created with an old version of Delvo.\nDo you want to convert it to the latest version?";
    const int answer = core ? core->ShowMessageBox(question, MB_YESNO) : AfxMessageBox(question, MB_YESNO);
    if (answer != IDYES) return 0;
  }
  // A folder the project file names is the project's own only inside the
  // project's folder: one that climbs out ("..\\OtherProject\\MODEL") or
  // names another place would make another project's or the program's
  // folder this project's own, to write to and load code from.
  if (nOpenMode != 1)
    for (const folder_key& key : FolderKeys())
      if (!FolderNameStaysInside(this->*key.field)) {
        CString text;
        text.Format(u"The project file %s names the folder \"%s\" ([%s] dir), which lies outside the project's "
                    u"folder: the project was not opened.",
                    DelvoShownPath(path).GetString(), (this->*key.field).GetString(), key.section);
        CDelvoBase* core = DelvoCore();
        if (core) core->ShowMessageBox(text.GetString(), MB_OK | MB_ICONSTOP);
        else AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return 0;
      }
  // Follows the folder check on purpose: the links are read from model.ini in the model folder,
  // and that folder's name has been accepted only by now.
  LoadExternalLinks();
  fScaleX = fScaleY = 1.0f;
  return 1;
}

// One table serves both LoadProjectFile, which reads the "dir" key of each section into its field,
// and OpenProject, which checks the names read. A folder added here is both read and checked; one
// read elsewhere would miss the check.
const std::vector<CProject::folder_key>& CProject::FolderKeys() {
  static const std::vector<folder_key> keys{{u"IMAGES", &CProject::strImagesDir},
                                            {u"MODEL", &CProject::strModelDir},
                                            {u"SCREENS", &CProject::strScreensDir},
                                            {u"MINI SCREENS", &CProject::strMiniScreensDir}};
  return keys;
}

// An empty name stands for the project's folder itself and passes; any other has to meet the rule
// that names of package entries follow.
bool CProject::FolderNameStaysInside(const CString& name) { return name.IsEmpty() || IsSafePackageEntry(name); }

// Both paths are resolved before they are compared, so neither ".." nor a link can make an outside
// file look like an inside one. A path that does not resolve answers false, which is why OpenModel
// tests for a missing model first.
bool CProject::ModelInsideProject(const CString& model) const {
  if (nOpenMode == 1) return true;
  CString folder;
  GetProjectFolder(folder);
  const std::string project = plat_real_path(plat_native_path(folder.ToUtf8()));
  const std::string real = plat_real_path(plat_native_path(model.ToUtf8()));
  return !project.empty() && !real.empty() && plat_path_inside(real, project);
}

// Sets the folder that OwnModelFolder later measures the model's folder against. With `user` true
// the project's folder is pinned as it is; with false it has to be the pinned folder or lie inside
// it.
void CProject::PinOwnFolder(bool user) {
  if (nOpenMode == 1) {
    // Made fresh and private for this open by the program itself.
    plat_set_project_folder(plat_pin_folder(m_workFolder));
    return;
  }
  CString folder;
  GetProjectFolder(folder);
  plat_folder_pin next = plat_pin_folder(folder.ToUtf8());
  if (!user) {
    const std::string held = plat_pinned_folder(plat_project_folder());
    // With "/work/Main" held, "/work/Main/SubProjects/Part" is pinned in its place, while
    // "/work/Other" leads to an empty pin. When nothing was held the pin is empty too, so a
    // project not opened by the user cannot gain a folder this way.
    if (held.empty() || (next.real != held && !plat_path_inside(next.real, held))) next = {};
  }
  plat_set_project_folder(next);
}

// Gives the resolved model folder when it is the pinned folder or lies inside it, else an empty
// string. The equal case has its own test because a project with an empty model folder name keeps
// its model beside the project file.
std::string CProject::OwnModelFolder() {
  const std::string own = plat_pinned_folder(plat_project_folder());
  const std::string model = plat_real_path(plat_native_path(GetModelFolder().ToUtf8()));
  return !own.empty() && !model.empty() && (model == own || plat_path_inside(model, own)) ? model : std::string();
}

// One key in any of the four sections is enough. A section header with no keys under it does not
// count.
bool CProject::ReadsAsProject() {
  const bool in_package = nOpenMode == 1;
  for (const char16_t* section : {u"VERSION", u"PROPERTIES", u"MODEL", u"SCREENS"})
    if (!section_entries(section, strProjectFile, in_package).empty()) return true;
  return false;
}

// Answers 1 when the model is loaded, 0 when there is no engine to load it, and -1 when the engine
// is there but no model was opened. OpenProject has to come first, as it sets the file names used
// here.
int CProject::OpenModel() {
  CDelvoBase* core = DelvoCore();
  if (!core || !core->GetEngine()) return 0;
  core->SyncEngineHost();
  CTrevikDll* engine = core->GetEngine();
  if (!engine->IsBound() && engine->LoadEngine() == -1) return 0;
  const CString folder = GetModelFolder();
  const CString model = folder + strModelFile;
  // The engine's own folder is the model's when that lies in the folder
  // pinned when the project was opened; else none, and the engine asks
  // before it loads the model or writes beside it.
  const std::string own_model_folder = OwnModelFolder();
  engine->PinOwnFolder(own_model_folder);
  // The test also guards the path built below: with an empty folder it would be "/engdll32.dll", a
  // file at the root.
  if (!own_model_folder.empty()) {
    const CString stale = CString::FromUtf8(own_model_folder) + u"/engdll32.dll";
    if (GetFileAttributesW(stale.GetString()) != INVALID_FILE_ATTRIBUTES) DeleteFileW(stale.GetString());
  }
  // Cleared before the returns that follow, so a failed opening does not leave the previous model
  // marked as loaded or its view count in place.
  bModelLoaded = 0;
  nViews = 0;
  if (strModelFile.IsEmpty()) return -1;
  // Tested before ModelInsideProject, which also answers false for a missing file and would have
  // the user told that it lies outside the project.
  if (GetFileAttributesW(model.GetString()) == INVALID_FILE_ATTRIBUTES) {
    // A project whose model is missing still opens (its screens can be
    // mended), but the user hears which file is missing.
    CString text;
    text.Format(u"The model file %s was not found.", DelvoShownPath(model).GetString());
    core->ShowMessageBox(text.GetString(), MB_OK | MB_ICONSTOP);
    return -1;
  }
  // The model loads from inside the project's folder only, links
  // resolved: its folder is the one the project's runs and commands write
  // to and load code from.
  if (!ModelInsideProject(model)) {
    CString text;
    text.Format(u"The model file %s lies outside the project's folder: it was not opened.",
                DelvoShownPath(model).GetString());
    core->ShowMessageBox(text.GetString(), MB_OK | MB_ICONSTOP);
    return -1;
  }
  // An engine that is not the public one takes packaged models only, so other files are refused
  // before any load command is sent.
  if (!engine->IsPublicEngine() && !ends_nocase(model, u".qpm")) {
    core->ShowMessageBox(
        u"Delvo now only opens packaged Trevik models (.qpm). Please package model and update project.", MB_OK);
    return -1;
  }
  if (engine->Command((u"SPECIAL>LOADMODEL|" + model).str()) != 1) {
    core->ShowMessageBox(u"Failed to open model.", MB_OK);
    return -1;
  }
  CStringArray changes;
  core->EngineOperation(0, &changes);
  // Only the first entry of the list is passed on, and only when there is one.
  if (changes.GetSize() > 0) engine->Command((u"SIMULATE>ADDCIN|" + changes[0]).str());
  if (pParameters) pParameters->Reload(engine);
  bModelLoaded = 1;
  toolset.Load(core);
  if (GetViewCount() < 1) CountSketchViews(core);
  if (!strCustomGraphSet.IsEmpty()) engine->Command((u"SPECIAL>READCUSTOM|" + strCustomGraphSet).str());
  return 1;
}

// The engine knows how many sketch views the model has only by showing
// them: each is shown in turn, in a hidden 10-by-10 tool window, until the
// engine refuses one.
void CProject::CountSketchViews(CDelvoBase* core) {
  HWND parent = core->EngineHost().main_window;
  // The host's window comes first and the framework's main window is the substitute; both may be
  // missing.
  if (!parent)
    if (CWnd* main = AfxGetMainWnd()) parent = main->GetSafeHwnd();
  // A child window needs a parent, so without one the window is made as a popup. It is created
  // without the visible style and not shown here, so nothing appears on screen.
  HWND probe = CreateWindowExW(WS_EX_TOOLWINDOW, u"Static", u"", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent,
                               nullptr, nullptr, nullptr);
  // Without the window nothing can be counted, and nViews keeps the 0 that OpenModel gave it.
  if (!probe) return;
  CTrevikDll* engine = core->GetEngine();
  // A bound on the asking: an engine that never refuses is no reason to
  // stop for ever.
  constexpr int most_views = 4096;
  // The engine numbers views from 1. With three views, 1, 2 and 3 are shown, 4 is refused, and the
  // count stays at 3.
  int views = 0;
  while (views < most_views && engine->ShowSketch(views + 1, 0, 100, probe) == 1) ++views;
  // The engine lets go of the window before it goes.
  engine->ToolCommand(u"", probe, 0);
  DestroyWindow(probe);
  nViews = views;
}

// `request` carries the path as text in pData and, when nCode is not 0, the address of the title
// in nCode. pList and pName may then point to the model file's and the parent project's names.
// These strings are the caller's and must last for the whole call.
int CProject::CreateNewProject(GENERALCONTAINER* request, BOOL scratch) {
  if (!request || !request->pData) return 0;
  const CString path = static_cast<const char16_t*>(request->pData);
  if (path.IsEmpty()) return 0;
  if (GetFileAttributesW(path.GetString()) != INVALID_FILE_ATTRIBUTES) {
    AfxMessageBox(u"The project already exists", MB_OK);
    return 0;
  }
  std::unique_ptr<CProject> own;
  CProject* target = this;
  // A scratch project is built in an object of its own, which is freed on return, so the project
  // now open keeps its fields.
  if (scratch) {
    own = std::make_unique<CProject>();
    target = own.get();
  }
  const int at = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
  // Refuses a path without a folder (-1) and one directly under the root (0), as there would be no
  // folder to create.
  if (at <= 0) return 0;
  const CString folder = path.Left(at);
  // Parents first; the project's own folder must be new.
  for (int i = 1; i < folder.GetLength(); ++i)
    if (folder[i] == u'\\' || folder[i] == u'/') CreateDirectoryW(folder.Left(i).GetString(), nullptr);
  // This fails when the folder already exists, so a new project is not mixed into one in use.
  // Failures for the parents are not tested, since an existing parent fails in the same way.
  if (!CreateDirectoryW(folder.GetString(), nullptr)) return 0;
  CSetCurDir here(folder.str());
  target->SetProjectFile(path);
  target->strImagesDir = u"IMAGES";
  target->strScreensDir = u"SCREENS";
  target->strMiniScreensDir = u"MINI SCREENS";
  target->strModelDir = u"MODEL";
  for (const char16_t* sub : {u"IMAGES", u"SCREENS", u"MINI SCREENS", u"MODEL", u"MultiMedia", u"Common", u"SubProjects"})
    CreateDirectoryW((with_backslash(folder) + sub).GetString(), nullptr);
  // Has to stand between the folder names above, which it keeps, and the title, model file and
  // parent project below, the first two of which it would clear.
  target->SetDefaults();
  // nCode holds the address of a CString as a number. pList and pName are looked at only when it
  // is set.
  if (request->nCode) {
    target->strTitle = *reinterpret_cast<CString*>(request->nCode);
    if (request->pList) target->strModelFile = *static_cast<CString*>(request->pList);
    if (request->pName) target->strParentProject = *static_cast<CString*>(request->pName);
    AddName(target->arrScreens, u"Main.QNN");
  }
  if (!target->CreateProjectFile()) return 0;
  target->strInitialScreen = u"Main.QNN";
  request->pName = nullptr;
  // The project made becomes the open one: its folder is its own.
  if (!scratch) target->PinOwnFolder(DelvoTakeUserOpen(path));
  return target->SaveProjectFile(path.GetString());
}

// String variables.

int CProject::FindStringVar(const CString& name) const {
  // Accepts the name bare or in command form: "@City@", "@City" and "City" find the same variable.
  // One "@" is removed at each end, and case is ignored.
  CString n = name;
  if (n.GetLength() > 0 && n[0] == u'@') n = n.Mid(1);
  if (n.GetLength() > 0 && n[n.GetLength() - 1] == u'@') n = n.Left(n.GetLength() - 1);
  for (INT_PTR i = 0; i < arrStringVarNames.GetSize(); ++i)
    if (arrStringVarNames[i].CompareNoCase(n) == 0) return int(i);
  return -1;
}

int CProject::GetStringVar(const CString& name, CString& out) {
  // In mode 2 the variables are kept elsewhere: the container lends the addresses of the name and
  // of the caller's `out` for the length of the call. The answer is 1 whatever came back, so it
  // does not show that the variable exists.
  if (nOpenMode == 2) {
    GENERALCONTAINER c;
    CString n = name;
    c.nCode = reinterpret_cast<intptr_t>(&n);
    c.pList = &out;
    DelvoCommandProc(121, 16, &c);
    return 1;
  }
  const int at = FindStringVar(name);
  if (at < 0) return 0;
  out = arrStringVarValues[at];
  return 1;
}

int CProject::SetStringVar(const CString& name, const CString& value) {
  GENERALCONTAINER c;
  CString n = name, v = value;
  c.nCode = reinterpret_cast<intptr_t>(&n);
  c.pList = &v;
  // In mode 2 the value is only passed on, and the two lists here stay unchanged.
  if (nOpenMode == 2) {
    DelvoCommandProc(121, 17, &c);
    return 1;
  }
  // In other modes the change is announced and then also stored here. The announcement goes out
  // first and carries the name as given, "@" included.
  DelvoCommandProc(121, 18, &c);
  // FindStringVar strips the marks for its own search, but a new name is added from `n`, so they
  // must be off here for the list to hold "City" and not "@City@".
  if (n.GetLength() > 0 && n[0] == u'@') n = n.Mid(1);
  if (n.GetLength() > 0 && n[n.GetLength() - 1] == u'@') n = n.Left(n.GetLength() - 1);
  const int at = FindStringVar(n);
  if (at >= 0) {
    arrStringVarValues[at] = value;
  } else {
    // Names and values are two lists joined by index: both must be added to, or cleared, together.
    arrStringVarNames.Add(n);
    arrStringVarValues.Add(value);
  }
  return 1;
}

// Makes sure the variable exists: a new one gets an empty value, an existing one keeps its value.
// The answer is 1 in both cases.
int CProject::AddStringVar(const CString& name) {
  if (FindStringVar(name) < 0) {
    arrStringVarNames.Add(name);
    arrStringVarValues.Add(CString());
  }
  return 1;
}

void CProject::ClearStringVars() {
  arrStringVarNames.RemoveAll();
  arrStringVarValues.RemoveAll();
}

namespace {

// The real form of `file` (of its folder when the file is yet to be made).
std::string real_file(const CString& file) {
  const std::string native = plat_native_path(file.ToUtf8(), true);
  if (native.empty()) return std::string();
  // A file that exists is resolved as a whole, so a link in its last part is followed too.
  if (const std::string real = plat_real_path(native); !real.empty()) return real;
  // For a file not yet made, the folder is resolved and the name put back: with "/p/model" a link
  // to "/data/m", "/p/model/new.cin" gives "/data/m/new.cin". A path without "/" or ending in one
  // has no file name and gives an empty string.
  const size_t cut = native.rfind('/');
  if (cut == std::string::npos || cut + 1 >= native.size()) return std::string();
  const std::string folder = plat_real_path(cut == 0 ? std::string("/") : native.substr(0, cut));
  // The root already is a "/", so none is added there; a folder that does not resolve gives an
  // empty result.
  return folder.empty() ? std::string() : (folder == "/" ? folder : folder + "/") + native.substr(cut + 1);
}

// A change file named in command text is read or written only inside the
// project's folder or its model's: the name may be absolute or climb out
// with "..", and the text can come from a screen's commands.
bool in_project_folders(CProject& p, const CString& file) {
  const std::string real = real_file(file);
  // A path that cannot be resolved is refused, as nothing can be said about where it leads.
  if (real.empty()) return false;
  CString project;
  p.GetProjectFolder(project);
  // Lying in either folder is enough. The model's folder needs its own look because in package
  // mode it is inside the working folder, apart from the project's.
  for (const CString& folder : {project, p.GetModelFolder()}) {
    if (folder.IsEmpty()) continue;
    const std::string native = plat_native_path(folder.ToUtf8());
    const std::string root = native.empty() ? std::string() : plat_real_path(native);
    if (!root.empty() && plat_path_inside(real, root)) return true;
  }
  return false;
}

}  // namespace

// Takes the file name behind the "|" of the command and sets a string variable for each matching
// line. The answer is 0 on every path, so it does not tell whether anything was read.
int CProject::ReadStringsFromCin(const CString& command) {
  const int bar = command.Find(u'|');
  if (!bSaveStringsInCin || bar < 0) return 0;
  CString folder;
  GetProjectFolder(folder);
  // Set before the file name is used, so a relative name is taken from the project's folder.
  CSetCurDir here(folder.str());
  CString file = command.Mid(bar + 1);
  // A command without any backslash names a bare file, which is looked for in the model folder;
  // "..|run.cin" becomes "model\run.cin" under the project's folder.
  if (command.Find(u'\\') < 0) file = folder + u"model\\" + file;
  if (!in_project_folders(*this, file)) return 0;
  TextFile in;
  if (in.Open(file.GetString(), 1, 0) != 0) return 0;
  char16_t* raw = nullptr;
  int used = 0;
  // 0 is a line read, -1 the end.
  while (in.ReadLine(&used, &raw) == 0 && raw) {
    CString line = raw;
    line.TrimRight(u"\r\n");
    int start = -1;
    // `start` is the place of the variable's name: "{DELVOSTRING" has 12 characters and ":C
    // DELVOSTRING" 14, and one more is skipped for the blank after it.
    if (line.GetLength() >= 12 && line.Left(12).CompareNoCase(u"{DELVOSTRING") == 0) start = 13;
    else if (line.GetLength() >= 14 && line.Left(14).CompareNoCase(u":C DELVOSTRING") == 0) start = 15;
    if (start < 0) continue;
    if (line.GetLength() > 0 && line[line.GetLength() - 1] == u'}') line = line.Left(line.GetLength() - 1);
    // The marker is sought in an upper-case copy, so ":is:" is found too, while name and value are
    // cut from the line as written.
    CString upper = line;
    upper.MakeUpper();
    const int is = upper.Find(u" :IS: ");
    // Covers a missing marker (-1) and one that follows the keyword with no name between.
    if (is < start) continue;
    const CString name = line.Mid(start, is - start);
    // The marker has 6 characters and the opening quote is the seventh. In ":C DELVOSTRING City
    // :IS: 'Oslo'" the name starts at 15 and the marker at 19, so the rest from 26 is "Oslo'", and
    // cutting the last character leaves "Oslo".
    const CString rest = line.Mid(is + 7);
    SetStringVar(name, rest.GetLength() > 0 ? rest.Left(rest.GetLength() - 1) : rest);
  }
  FreeGrowBuffer(raw);
  return 0;
}

int CProject::WriteStringsToCin(const CString& command) {
  if (!bSaveStringsInCin) return 0;
  // Having nothing to write counts as success, and the file is not touched.
  if (arrStringVarNames.IsEmpty()) return 1;
  const int bar = command.Find(u'|');
  if (bar < 0) return 0;
  CString folder;
  GetProjectFolder(folder);
  CSetCurDir here(folder.str());
  CString file = command.Mid(bar + 1);
  // Unlike the reading side, this tries the name as given first and turns to the model folder when
  // no such file exists.
  if (GetFileAttributesW(file.GetString()) == INVALID_FILE_ATTRIBUTES) file = folder + u"model\\" + file;
  if (!in_project_folders(*this, file)) return 0;
  TextFile out;
  if (out.Open(file.GetString(), 3, 0) != 0) return 0;
  int used = 0;
  // ReadStringsFromCin cuts these lines apart by fixed positions, so the blanks, the marker and
  // the quotes must change in both methods together.
  for (INT_PTR i = 0; i < arrStringVarNames.GetSize(); ++i)
    out.Printf(&used, u":C DELVOSTRING %s :IS: '%s'\n", arrStringVarNames[i].GetString(),
               arrStringVarValues[i].GetString());
  out.Close();
  return 1;
}

// External links.

void CProject::AddExternalLink(std::unique_ptr<CExternalDll_impl> link) {
  // The list takes ownership. Once MAX_LINKS are held, a further link is freed on return and the
  // caller is not told.
  if (int(m_links.size()) < MAX_LINKS) m_links.push_back(std::move(link));
}

void CProject::ReleaseExternalLinks() {
  // What shows one of the objects lets go of it before it goes.
  if (!m_links.empty()) DelvoScreenView()->ExternalLinksReleased();
  for (auto& link : m_links)
    if (link) link->Destroy();
  m_links.clear();
}

// The pointer still belongs to the list and is good only until the links are released. Case is
// ignored, the first of equal names wins, and null means there is none.
CExternalDll_impl* CProject::FindExternalLink(const CString& name) {
  for (auto& link : m_links)
    if (CString(link->GetName()).CompareNoCase(name) == 0) return link.get();
  return nullptr;
}

void CProject::LoadExternalLinks() {
  // Opening a project again would otherwise add its links a second time.
  ReleaseExternalLinks();
  // This link comes from the project file's settings, not from model.ini, so it is added before
  // the test for that file and exists without it.
  if (bTornadoStart) {
    auto link = std::make_unique<CExternalDll_impl>(CString(u"Trevik Sensitivity Tornado Diagram"));
    link->SetLibraryPath(u"TrvInfoU.DLL");
    link->SetStartup(1);
    if (bTornadoStartAsMini) link->SetPlacement(nTornadoMiniX, nTornadoMiniY, nTornadoMiniWidth, nTornadoMiniHeight);
    AddExternalLink(std::move(link));
  }
  const CString ini_path = GetModelFolder() + u"model.ini";
  if (!FileExists(ini_path, 0)) return;
  auto read = [&](const CString& section, const char16_t* key) {
    if (nOpenMode == 1) {
      CString value;
      ReadPackageProfileString(section.GetString(), key, value, ini_path);
      return value;
    }
    std::vector<char16_t> buffer(1025, 0);
    const int n = ReadProfileStringFromTextFile(section.GetString(), key, u"", buffer.data(), 1024, ini_path.GetString());
    return CString(buffer.data(), std::max(n, 0));
  };
  // Links are numbered from 1, and the first empty one ends the list, so a gap hides those after
  // it. The name read is also the section with the link's settings: "External Link 1=Gauge" leads
  // to "[Gauge]".
  for (int i = 1; i <= 49; ++i) {
    CString key;
    key.Format(u"External Link %d", i);
    const CString name = read(u"External Links", key.GetString());
    if (name.IsEmpty()) break;
    auto link = std::make_unique<CExternalDll_impl>(name);
    // The usual library is set first, and a DLL key in the link's section replaces it below.
    link->SetLibraryPath(u"TrvInfoU.DLL");
    link->SetStartup(read(name, u"DELVOLOADONSTARTUP").CompareNoCase(u"YES") == 0);
    if (read(name, u"DELVOMINISCREEN").CompareNoCase(u"YES") == 0) {
      // The rectangle is emptied first, so coordinates that are missing or have 10 characters or
      // fewer leave it empty.
      link->SetRectEmpty();
      const CString coords = read(name, u"DELVOCOORDINATES");
      if (coords.GetLength() > 10) link->SetPlacementText(coords);
    }
    const CString ocx = read(name, u"OCXString");
    if (!ocx.IsEmpty()) link->SetParameterText(ocx);
    const CString dll = read(name, u"DLL");
    if (!dll.IsEmpty()) link->SetLibraryPath(dll);
    AddExternalLink(std::move(link));
  }
}

// Closing a package: the engine lets go of the model, then the package's
// working folder goes (the package file and anything beside it stay).
int CProject::ClosePackage(const CString* path) {
  // Nothing to close counts as success, so callers need not test the mode themselves.
  if (nOpenMode != 1) return 1;
  if (CDelvoBase* core = DelvoCore())
    if (core->GetEngine()) core->GetEngine()->Unload();
  SetPackageWorkFolder(std::string());
  // With a path, the package's fields and its mode stay as they are; without one, the project goes
  // back to reading from disk, with no trace of the package's names.
  if (!path) {
    arrPackageFiles.RemoveAll();
    nOpenMode = 0;
    bModelLoaded = 0;
    strPackageProjectFile.Empty();
    strPackageRoot.Empty();
    strPackageFolder.Empty();
    strPackageModelFile.Empty();
    strModelFolder.Empty();
    nPackageInstall = 3;
  }
  return 1;
}
