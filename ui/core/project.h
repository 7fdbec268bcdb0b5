#pragma once
// CProject: the one open project. Its properties come from the project file
// (an INI-style text file in any of the text files' encodings), its folders
// follow the folder layout (screens, mini screens, pictures, model, common,
// sub-projects; "tmpModel" beside a package), and everything else reaches
// it through the numbered queries of HandleQuery (CommandProc code 104).
// A set query stores the value and writes the whole file again (never while
// the project is opened from a package or the network: those answer 0).
#include <memory>
#include <string>
#include <vector>

#include "common/extlink.h"
#include "common/general_container.h"
#include "platform/framework/afx.h"
#include "platform/win32/loader.h"
#include "ui/core/parameters.h"
#include "ui/core/toolset.h"

class CDelvoBase;

struct PackagePublishSettings {
  int nPackageInstallSettings = 2;
  int bCheckOnStartup = 0;
  int bSpecifyPassword = 0;
  CString strPassword;
};

class CProject {
 public:
  static constexpr int MAX_LINKS = 50;

  static CProject* Instance();
  CProject();
  ~CProject();
  CProject(const CProject&) = delete;
  CProject& operator=(const CProject&) = delete;

  // Forgets everything (as a new object): tests and a library restart.
  void Reset();
  void SetDefaults();
  void SetProjectFile(const CString& path);
  int GetProjectFolder(CString& out) const;
  int GetParentFolder(CString& out) const;
  CString GetModelFolder();
  CString GetScriptsFolder();
  int GetOpenMode() const { return nOpenMode; }
  int FileExists(const CString& path, int show);

  // Reading the project file (1; 0 when anything failed).
  int LoadProjectFile(const CString& path);
  int OpenProject(const CString& path);
  int OpenModel();
  void CountSketchViews(CDelvoBase* core);
  // Whether the project file holds any of a project's own sections.
  bool ReadsAsProject();
  // The folders the project file names, each by the "dir" key of its
  // section; every one lies inside the project's folder.
  struct folder_key {
    const char16_t* section;
    CString CProject::*field;
  };
  static const std::vector<folder_key>& FolderKeys();
  // A folder name of the project file that stays inside the project's
  // folder: empty (the folder itself) or relative, with no part that
  // climbs out, no drive and no control characters.
  static bool FolderNameStaysInside(const CString& name);
  // Whether `model` (links resolved) lies inside the project's folder; a
  // package's model always does (its working folder is its own).
  bool ModelInsideProject(const CString& model) const;
  // Pins the project's own folder as the project opens (its folder; for a
  // package the private folder it was unpacked into): held by identity
  // until another project opens, whatever the project's commands and
  // scripts move or link meanwhile. A project the user did not open
  // (`user` false: one that project content opened) gains no folder beyond
  // the one pinned: its own only when it lies inside that one, else none.
  void PinOwnFolder(bool user);
  // The model folder, canonical, when it lies in the pinned folder (or is
  // it) still in place; else "" (nothing there is the project's own).
  std::string OwnModelFolder();
  int CreateNewProject(GENERALCONTAINER* request, BOOL scratch);
  // A design size (`across`: its width) as the project keeps it, however
  // it came (the project file, a typed size): at most the largest
  // display's, 7680 x 4320; "Not Set" (-1) for none below 1.
  static int DesignSize(int stored, bool across);
  // Writes every stored property into the project file (`path`, when
  // given, becomes the project file): 1 written; 0 in open modes 1 and 2,
  // and when the file cannot be made or written ("Unable to save project."
  // for a failure after it was made). The object keeps its values.
  int SaveProjectFile(const char16_t* path = nullptr);
  // The project file made anew: UTF-16 text holding only its comment line.
  int CreateProjectFile();
  // The model's sketch views, counted when the model opens (as the engine
  // shows them, OpenModel).
  int GetViewCount() const { return nViews; }
  int nViews = 0;

  int HandleQuery(int sub, void* data);
  int ParameterQuery(int sub, void* data);

  // Screens, mini screens and sub-projects (names without regard to case).
  static int AddName(CStringArray& list, const CString& name);
  static int RemoveName(CStringArray& list, const CString& name);

  // String variables.
  int FindStringVar(const CString& name) const;
  int GetStringVar(const CString& name, CString& out);
  int SetStringVar(const CString& name, const CString& value);
  int AddStringVar(const CString& name);
  void ClearStringVars();
  int ReadStringsFromCin(const CString& command);
  int WriteStringsToCin(const CString& command);

  // External links.
  void LoadExternalLinks();
  void ReleaseExternalLinks();
  CExternalDll_impl* FindExternalLink(const CString& name);
  int GetExternalLinkCount() const { return int(m_links.size()); }
  CExternalDll_impl* GetExternalLink(int index) { return m_links[size_t(index)].get(); }
  void AddExternalLink(std::unique_ptr<CExternalDll_impl> link);

  // Closing a mounted package (sub-code 122): the package's working folder
  // goes, with everything in it.
  int ClosePackage(const CString* path);
  // The working folder the open package was unpacked into (package_unpack.h:
  // native, with a trailing "/"); it is removed when the package closes or
  // the project is emptied.
  void SetPackageWorkFolder(const std::string& folder);
  const std::string& GetPackageWorkFolder() const { return m_workFolder; }
  // The open package's model folder: "tmpModel\" in its working folder
  // (empty without one).
  CString GetPackageModelFolder() const;

  float GetGameInterval() const { return fGameInterval; }
  void SetGameInterval(float v) { fGameInterval = v; }
  CParameters* Parameters() { return pParameters; }
  CToolset& Toolset() { return toolset; }
  int GetDebugMode() const { return nDebugMode; }
  bool IsModelLoaded() const { return bModelLoaded != 0; }
  const CString& GetTitle() const { return strTitle; }

  // The fields, as the project file names them.
  CString strAuthor, strComments, strOrganisation, strProjectFile, strHelpFile, strIconFile, strImagesDir,
      strGraphsDir, strScriptsFolder, strMiniScreensDir, strSubProjectsFolder, strModelDir, strModelFile,
      strScreensDir, strSplashScreen, strInitialScreen, strSubject, strExitMessage, strTitle, strWebsite,
      strParentProject, strCommonDir, strPackageProjectFile, strPackageRoot, strPackageFolder,
      strPackageModelFile, strModelFolder, strCustomGraphSet;
  float fScaleX = 1.0f, fScaleY = 1.0f;
  PackagePublishSettings publish;
  int nScreenSizeX = -1, nScreenSizeY = -1;
  CStringArray arrPackageFiles;
  int bUseCustomMenu = 0;
  int nOpenMode = 0;
  CStringArray arrMappingNames, arrMappingTexts;
  CDWordArray arrMappingActions;
  CStringArray arrStringVarNames, arrStringVarValues;
  int bIncludeFileNameInTitle = 0, bResize = 1, bStartExcel = 0, bResetStringVars = 1, bSaveStringsInCin = 0,
      bUseHtmlHelp = 0, bConfirmDiscardChanges = 1, bUseNavigation = 0, bDisableReplay = 0, bWipState = 1,
      bStartupWip = 1, bStartupToolbars = 1, bStartupMenubar = 1, bStartupStatusbar = 0,
      bFlexituneSlidersSimulate = 0, nPackageInstall = 3, bTornadoStart = 0, bTornadoCentreOnScreen = 1,
      bTornadoStartAsMini = 0, nTornadoMiniX = -1, nTornadoMiniY = -1, nTornadoMiniWidth = -1,
      nTornadoMiniHeight = -1, bToolTipWordWrap = 0, nToolTipLineLength = 600;
  CParameters* pParameters = nullptr;
  int bModelLoaded = 0;
  float fGameInterval = 1.0f;
  CStringArray arrMiniScreens, arrSubProjects, arrScreens;
  CToolset toolset;
  int nDebugMode = 0;

 private:
  int ProfileInt(const char16_t* section, const char16_t* key, int def);
  CString ProfileString(const char16_t* section, const char16_t* key);
  void ProfileText(const char16_t* section, const char16_t* key, CString& field);
  void ReadList(const char16_t* section, CStringArray& list);
  CString FolderForm(const CString& name, CString* append_to);
  int HandleListing(int sub, GENERALCONTAINER* request);
  int SetTextSaved(CString& field, void* data);
  int SetFlagSaved(int& field, void* data);

  std::vector<std::unique_ptr<CExternalDll_impl>> m_links;
  std::vector<CExternalDll*> m_linkTable;  // what sub-code 7 hands out
  std::string m_workFolder;
};

// One key of a settings file inside the mounted package (`path` a name in
// the search path): its length, 0 when the file, section or key is missing.
int ReadPackageProfileString(const char16_t* section, const char16_t* key, CString& value, const CString& path);
// The whole text of a file inside the package; false when it is not there.
bool ReadPackageFileText(const CString& path, CString& text);
// "File not found : %s" when asked; 1 when a file or folder is there.
int CheckFileExists(const CString& path, int show);
// Puts the early project file among the library's resources; the writer
// requires it there.
void RegisterProjectTemplate();
// Desktop size for the project's defaults (1024 x 768 without a main window).
SIZE DelvoDesktopSize();
