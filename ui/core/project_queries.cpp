// The project queries (CommandProc code 104) and the parameter-list
// requests (code 103).
#include "platform/framework/afxwin.h"
#include "platform/win32/files.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/project.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/set_cur_dir.h"

namespace {

CString* text_out(void* data) { return static_cast<CString*>(data); }
// A null pointer reads as the empty string, so a setter built on this clears its field when data
// is null. Texts passed in this way are raw char16_t pointers, whereas results leave through the
// CString of text_out.
const char16_t* text_in(void* data) { return data ? static_cast<const char16_t*>(data) : u""; }
// The number is the pointer value itself and data is not dereferenced, so null reads as 0 and
// clears a flag.
int int_in(void* data) { return int(reinterpret_cast<intptr_t>(data)); }

// The return value tells whether the caller gave an output string, not whether the field holds
// text: an empty field still gives 1.
int get_text(const CString& field, void* data) {
  if (!data) return 0;
  *text_out(data) = field;
  return 1;
}

// {index, name} records of sub-codes 14, 22 and 73.
struct indexed_name {
  // The caller sets index and get_indexed fills name. The record is reached by a cast from void*,
  // so the member order and types must stay as callers lay them out.
  int index;
  CString name;
};

// The string variable's name of requests 92, 93 and 98: in nCode, or, from
// callers that keep nCode for numbers, in pName.
const CString* request_name(const GENERALCONTAINER& c) {
  // A non-zero nCode is taken as the address of a CString, so pName counts only when nCode is 0.
  // With both empty the result is null, which the three requests answer with -1.
  if (c.nCode) return reinterpret_cast<const CString*>(c.nCode);
  return static_cast<const CString*>(c.pName);
}

int get_indexed(const CStringArray& list, void* data) {
  if (!data) return 0;
  auto* pair = static_cast<indexed_name*>(data);
  // An index outside the list gives an empty name but still returns 1. With three names, index 2
  // gives the last one and index 3 an empty string; the counts come from sub-codes 17, 18 and 72.
  pair->name = pair->index >= 0 && pair->index < list.GetSize() ? list[pair->index] : CString();
  return 1;
}

}  // namespace

// The field changes before the save and is not rolled back here, so the new text stays in memory
// whatever SaveProjectFile returns.
int CProject::SetTextSaved(CString& field, void* data) {
  field = text_in(data);
  return SaveProjectFile();
}

// Stores the whole int without reducing it to 0 or 1, which is why sizes and lengths, such as
// those of sub-codes 146 to 152 and 157, can go through it as well.
int CProject::SetFlagSaved(int& field, void* data) {
  field = int_in(data);
  return SaveProjectFile();
}

// The result ends in a separator, so a file name can be joined straight on. Open mode 1 gives a
// path inside the package with forward slashes, other modes a path on disk.
CString CProject::FolderForm(const CString& name, CString* append_to) {
  if (nOpenMode == 1) {
    const CString part = strPackageRoot + name + u"/";
    // A package path is added to what the string already holds, while the disk path below replaces
    // it. With root "p/" and name "Screens", a string holding "x" becomes "xp/Screens/", so
    // callers wanting the bare path must pass an empty string.
    if (append_to) *append_to += part;
    return append_to ? *append_to : part;
  }
  CString folder;
  GetProjectFolder(folder);
  const CString whole = folder + name + u"\\";
  if (append_to) *append_to = whole;
  return whole;
}

// Picks a folder by sub-code, then hands each entry to every target set in the request. Gives 0
// for a null request, an unknown code or a folder that cannot be listed, and 1 even when nothing
// in the folder matched.
int CProject::HandleListing(int sub, GENERALCONTAINER* request) {
  if (!request) return 0;
  CString folder;
  GetProjectFolder(folder);
  CString name;
  switch (sub) {
    case 79: name = strCommonDir; break;
    case 77: name = u"Common"; break;
    case 80: name = u"Screens"; break;
    case 81: name = u"Mini Screens"; break;
    case 82: name = u"Multimedia"; break;
    // Both codes name the same folder, but 116 skips the package branch below and so reads the
    // disk in every open mode.
    case 83:
    case 116: name = strImagesDir; break;
    case 84: name = strModelDir; break;
    case 85: name = u"Scripts"; break;
    case 86:
    case 87: {
      if (nOpenMode == 1) return 0;
      CString parent;
      GetParentFolder(parent);
      // Replacing folder sends the shared code below to the parent project. The backslash is added
      // here because folder and name are joined without one.
      folder = parent + u"\\";
      name = sub == 86 ? u"Screens" : u"MINI Screens";
      break;
    }
    default: return 0;
  }
  // The three targets are independent and may be set together: nCode is a list box window, pList a
  // string array and pName a combo box window.
  auto add = [&](const CString& entry) {
    if (request->nCode)
      reinterpret_cast<CWnd*>(request->nCode)->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.GetString()));
    if (request->pList) static_cast<CStringArray*>(request->pList)->Add(entry);
    if (request->pName)
      static_cast<CWnd*>(request->pName)->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.GetString()));
  };
  if (nOpenMode == 1 && sub != 116) {
    CString in_package = strPackageRoot + name;
    char16_t** names = UCODE_PHYSFS_enumerateFiles(in_package.GetString());
    if (!names) return 0;
    // The list ends with a null pointer. Each name becomes a CString for the call to add, and the
    // list is freed only after the last one has been handed on. The pattern in pData plays no part
    // here.
    for (char16_t** p = names; *p; ++p) add(*p);
    UCODE_PHYSFS_freeList(names);
    return 1;
  }
  CString pattern = request->pData ? *static_cast<CString*>(request->pData) : CString(u"\\*.*");
  // The pattern is joined directly to the folder name, so "*.BMP" becomes "\*.BMP". The empty test
  // comes first so that no character is read from an empty string.
  if (pattern.IsEmpty() || (pattern[0] != u'\\' && pattern[0] != u'/')) pattern = u"\\" + pattern;
  const CString search = folder + name + pattern;
  // The folder is tested apart from the search so that a missing folder gives 0, while an existing
  // folder without a match gives 1 below.
  if (GetFileAttributesW((folder + name).GetString()) == INVALID_FILE_ATTRIBUTES) return 0;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(search.GetString(), &found);
  if (h == INVALID_HANDLE_VALUE) return 1;
  do {
    const CString entry = found.cFileName;
    // Only the two directory links are dropped; ordinary subfolders are listed like files.
    if (entry != u"." && entry != u"..") add(entry);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return 1;
}

// The sub-code decides what data means: raw text, a CString, a number held in the pointer, a
// GENERALCONTAINER or another record. It also decides what the result means, which may be a
// success code, a flag, a count or a size.
int CProject::HandleQuery(int sub, void* data) {
  switch (sub) {
    case 0: AddName(arrMiniScreens, text_in(data)); return SaveProjectFile();
    case 1: AddName(arrScreens, text_in(data)); return SaveProjectFile();
    case 2: {
      GENERALCONTAINER request;
      if (!data) return 0;
      // pData points into the caller's CString without a copy, so that string must not change
      // while the project is being created.
      request.pData = const_cast<char16_t*>(static_cast<CString*>(data)->GetString());
      return CreateNewProject(&request, FALSE);
    }
    case 3: return get_text(strAuthor, data);
    case 4: return get_text(strComments, data);
    case 5: return get_text(strOrganisation, data);
    case 6: {
      CExternalDll_impl* link = data ? FindExternalLink(text_in(data)) : nullptr;
      return link ? 1 : 0;
    }
    case 7: {
      // The bindings' table (valid until the links change) through data.
      m_linkTable.clear();
      // The table holds plain pointers while m_links keeps the objects, so a caller must not
      // delete what it finds there.
      for (auto& link : m_links) m_linkTable.push_back(link.get());
      // An empty table is reported as null explicitly, because data() of an empty vector need not
      // be null. A null data asks for the count alone.
      if (data) *static_cast<CExternalDll***>(data) = m_linkTable.empty() ? nullptr : m_linkTable.data();
      return GetExternalLinkCount();
    }
    case 8: return get_text(strProjectFile, data);
    case 9: return get_text(strHelpFile, data);
    case 10: {
      CString folder;
      GetProjectFolder(folder);
      return get_text(folder + strImagesDir + u"\\", data);
    }
    case 11: return bIncludeFileNameInTitle;
    case 12: return get_text(strInitialScreen, data);
    case 13: if (data) FolderForm(strMiniScreensDir, text_out(data)); return 1;
    case 14: return get_indexed(arrMiniScreens, data);
    case 15: return get_text(strModelFile, data);
    case 16: {
      CString folder;
      GetProjectFolder(folder);
      // A package's model lies in the working folder it was unpacked into.
      CString model = nOpenMode == 1 ? GetPackageModelFolder() : folder + strModelDir;
      // The empty test guards the read of the last character. The backslash is added only when
      // absent, so "C:\m" and "C:\m\" both give "C:\m\".
      if (model.IsEmpty() || model[model.GetLength() - 1] != u'\\') model += u"\\";
      return get_text(model, data);
    }
    case 17: return int(arrMiniScreens.GetSize());
    case 18: return int(arrScreens.GetSize());
    case 19: {
      // The loaded model's sketch views (the engine's list of view names).
      CDelvoBase* core = DelvoCore();
      CStringArray views;
      // A missing core or a negative engine result gives 0, which a caller cannot tell from a
      // model without views.
      if (!core || core->EngineOperation(17, &views) < 0) return 0;
      return int(views.GetSize());
    }
    case 20: {
      if (!data) return 0;
      CString folder;
      GetProjectFolder(folder);
      *text_out(data) = folder;
      return 1;
    }
    case 21: return bResize;
    case 22: return get_indexed(arrScreens, data);
    case 23: if (data) FolderForm(strScreensDir, text_out(data)); return 1;
    case 24: return get_text(strSplashScreen, data);
    case 25: return get_text(strSubject, data);
    case 26: return get_text(strTitle, data);
    case 27: return get_text(toolset.GetFileName(), data);
    case 28: return bUseHtmlHelp;
    case 29: return bUseNavigation;
    case 30: RemoveName(arrMiniScreens, text_in(data)); return SaveProjectFile();
    case 31: RemoveName(arrScreens, text_in(data)); return SaveProjectFile();
    case 32: return SetTextSaved(strAuthor, data);
    case 33: return SetTextSaved(strComments, data);
    case 34: return SetTextSaved(strOrganisation, data);
    case 35: return SetTextSaved(strHelpFile, data);
    case 37: return SetFlagSaved(bIncludeFileNameInTitle, data);
    case 38: return SetTextSaved(strInitialScreen, data);
    case 39:
      // The name is stored before OpenModel runs, and the project is saved whatever comes of
      // opening the model.
      strModelFile = text_in(data);
      OpenModel();
      return SaveProjectFile();
    // A refused name returns 0 with nothing changed or saved. With a package open the name is not
    // checked.
    case 40:
      // Like the project file's, a model folder set later stays inside the project.
      if (nOpenMode != 1 && !FolderNameStaysInside(text_in(data))) return 0;
      // Emptied here and in sub-codes 113 and 130, so that no value from before a change of folder
      // name, package folder or open mode stays in it.
      strModelFolder.Empty();
      return SetTextSaved(strModelDir, data);
    case 42: return SetFlagSaved(bResize, data);
    case 43: return SetTextSaved(strSplashScreen, data);
    case 44: return SetTextSaved(strSubject, data);
    case 45: return SetTextSaved(strTitle, data);
    case 46: {
      // This object lives to the end of the block, so it covers setting the file name, loading the
      // toolset and saving the project.
      CSetCurDir here(GetModelFolder().str());
      toolset.SetFileName(text_in(data));
      toolset.Load(DelvoCore());
      return SaveProjectFile();
    }
    case 47: return SetFlagSaved(bUseHtmlHelp, data);
    case 48: return SetFlagSaved(bUseNavigation, data);
    case 49: return SetFlagSaved(bDisableReplay, data);
    case 50: return bDisableReplay;
    case 51: return get_text(strExitMessage, data);
    case 52: return SetTextSaved(strExitMessage, data);
    case 53: return SetFlagSaved(bStartupWip, data);
    case 54: return bStartupWip;
    case 55: return SetFlagSaved(bWipState, data);
    case 56: return bWipState;
    case 57: return SetFlagSaved(bStartupToolbars, data);
    case 58: return bStartupToolbars;
    case 59: return SetTextSaved(strWebsite, data);
    case 60: return get_text(strWebsite, data);
    case 65: return toolset.FillComboBox(static_cast<CWnd*>(data), TRUE);
    case 66: {
      CString folder;
      GetProjectFolder(folder);
      return get_text(folder + u"MultiMedia\\", data);
    }
    case 67: return bFlexituneSlidersSimulate;
    case 68: return SetFlagSaved(bFlexituneSlidersSimulate, data);
    case 69: return get_text(strSubProjectsFolder, data);
    case 70: {
      // Zero and negative results both become 0 and skip the save, whereas sub-code 2 hands the
      // result back unchanged.
      if (CreateNewProject(static_cast<GENERALCONTAINER*>(data), TRUE) <= 0) return 0;
      return SaveProjectFile();
    }
    case 71: AddName(arrSubProjects, text_in(data)); return SaveProjectFile();
    case 72: return int(arrSubProjects.GetSize());
    case 73: return get_indexed(arrSubProjects, data);
    case 74: return get_text(strParentProject, data);
    case 75: return SetTextSaved(strParentProject, data);
    case 76: if (data) FolderForm(strCommonDir, text_out(data)); return 1;
    case 77: case 79: case 80: case 81: case 82: case 83: case 84: case 85: case 86: case 87:
      return HandleListing(sub, static_cast<GENERALCONTAINER*>(data));
    case 78: {
      const CString name = text_in(data);
      bool present = false;
      for (INT_PTR i = 0; i < arrSubProjects.GetSize(); ++i) present |= arrSubProjects[i].CompareNoCase(name) == 0;
      // An unknown name needs no question and removes nothing, but the project is still saved.
      if (!present) return SaveProjectFile();
      // Cancel returns 1 without removing or saving, so a result of 1 does not prove that the
      // sub-project is gone.
      if (AfxMessageBox(u"Are you sure you wish to remove the sub-project?", MB_OKCANCEL) == IDCANCEL) return 1;
      RemoveName(arrSubProjects, name);
      return SaveProjectFile();
    }
    case 88: return get_text(GetScriptsFolder(), data);
    case 91: ReleaseExternalLinks(); return 1;
    case 92: {
      auto* c = static_cast<GENERALCONTAINER*>(data);
      const CString* name = c ? request_name(*c) : nullptr;
      // In 92 and 93 pList is a single CString holding the variable's value, not the string array
      // it is in HandleListing.
      if (!name || !c->pList) return -1;
      return SetStringVar(*name, *static_cast<CString*>(c->pList));
    }
    case 93: {
      auto* c = static_cast<GENERALCONTAINER*>(data);
      const CString* name = c ? request_name(*c) : nullptr;
      if (!name || !c->pList) return -1;
      return GetStringVar(*name, *static_cast<CString*>(c->pList));
    }
    case 94: OpenModel(); return SaveProjectFile();
    case 95: {
      CString folder;
      GetProjectFolder(folder);
      return get_text(folder + strGraphsDir + u"\\", data);
    }
    case 97: return bStartupStatusbar;
    case 98: {
      auto* c = static_cast<GENERALCONTAINER*>(data);
      const CString* name = c ? request_name(*c) : nullptr;
      if (!name) return -1;
      return AddStringVar(*name);
    }
    case 99: return data ? GetParentFolder(*text_out(data)) : 0;
    case 100: return SetTextSaved(strIconFile, data);
    case 101: return get_text(strIconFile, data);
    case 102: return bConfirmDiscardChanges;
    // Changes the flag in memory only; unlike the SetFlagSaved cases it does not write the project
    // file.
    case 103: bConfirmDiscardChanges = int_in(data); return 1;
    case 106: return SetFlagSaved(bStartupMenubar, data);
    case 107: return bStartupMenubar;
    // The package setters take a CString in data, not the raw text that text_in expects.
    case 108: if (data) arrPackageFiles.Add(*text_out(data)); return 1;
    case 109: {
      // Turns a bare file name into its full package entry, written over the caller's string.
      // "A.BMP" finds "Common/a.bmp", because case is ignored; the first match wins, and without a
      // match the string is left alone.
      auto* c = static_cast<GENERALCONTAINER*>(data);
      CString* name = c ? static_cast<CString*>(c->pData) : nullptr;
      if (!name) return -1;
      for (INT_PTR i = 0; i < arrPackageFiles.GetSize(); ++i) {
        const CString& entry = arrPackageFiles[i];
        const int slash = entry.ReverseFind(u'/');
        // Skips entries with no slash (-1) and those whose only slash is the first character (0).
        if (slash <= 0) continue;
        if (entry.Mid(slash + 1).CompareNoCase(*name) == 0) {
          *name = entry;
          return 1;
        }
      }
      return -1;
    }
    case 110: if (data) strPackageProjectFile = *text_out(data); return 1;
    case 111: if (data) strPackageRoot = *text_out(data); return 1;
    case 112: return get_text(strPackageRoot, data);
    case 113:
      // The list belongs to the previous package, so the calls of sub-code 108 must follow this
      // one. Null data clears the list but keeps the folder name.
      arrPackageFiles.RemoveAll();
      if (data) strPackageFolder = *text_out(data);
      strModelFolder.Empty();
      return 1;
    case 114: return get_text(strPackageFolder, data);
    case 115: {
      auto* c = static_cast<GENERALCONTAINER*>(data);
      if (!c || !c->pData) return 0;
      // Here pName carries a plain integer, not a pointer.
      return FileExists(*static_cast<CString*>(c->pData), int(reinterpret_cast<intptr_t>(c->pName)));
    }
    case 116: {
      // The pictures folder, then the project's Common folder once for each
      // kind of picture (inside a package, whose listing takes no pattern,
      // once).
      auto* request = static_cast<GENERALCONTAINER*>(data);
      // The result is ignored so that a missing pictures folder does not keep the Common folder
      // from being listed.
      HandleListing(116, request);
      if (!request) return 1;
      static const char16_t* const pictures[] = {u"\\*.BMP", u"\\*.GIF", u"\\*.JPG", u"\\*.JPEG",
                                                 u"\\*.PNG", u"\\*.ICO", u"\\*.TIF", u"\\*.TIFF",
                                                 u"\\*.TGA", u"\\*.PCX", u"\\*.WMF", u"\\*.RAS"};
      for (const char16_t* kind : pictures) {
        CString pattern = kind;
        // The copy keeps the caller's targets but gets its own pattern, so the caller's pData
        // stays as it was.
        GENERALCONTAINER common = *request;
        common.pData = &pattern;
        HandleListing(77, &common);
        if (nOpenMode == 1) break;
      }
      return 1;
    }
    case 117: return SetFlagSaved(bUseCustomMenu, data);
    case 118: return bUseCustomMenu;
    case 119: if (data) *static_cast<PackagePublishSettings*>(data) = publish; return 1;
    case 120: if (data) publish = *static_cast<PackagePublishSettings*>(data); return 1;
    case 121: return DelvoCommandProc(106, 105, const_cast<char16_t*>(u"OnProjectClose()"));
    case 122: return ClosePackage(static_cast<CString*>(data));
    case 123: nPackageInstall = int_in(data); return 1;
    case 124: if (data) strPackageModelFile = *text_out(data); return 1;
    case 125: return get_text(strPackageModelFile, data);
    case 126: return nScreenSizeX;
    case 127: return nScreenSizeY;
    // A typed size is held to what the project file's reading allows.
    case 128: nScreenSizeX = DesignSize(int_in(data), true); return SaveProjectFile();
    case 129: nScreenSizeY = DesignSize(int_in(data), false); return SaveProjectFile();
    // FolderForm, HandleListing and sub-codes 16 and 40 all branch on mode 1, so this one value
    // moves them between package and disk.
    case 130: nOpenMode = int_in(data); strModelFolder.Empty(); return 1;
    case 131: return nOpenMode;
    case 132: {
      if (!data) return 1;
      const CString line = *text_out(data);
      const char16_t* sep = u":^:S:^:M:^:";
      // The separator is 11 characters long. "Save:^:S:^:M:^:Run:^:S:^:M:^:2" gives first 4 and
      // second 18, so the name is "Save", the mapped text is the 3 characters from 15, "Run", and
      // the action is 2.
      const int first = line.Find(sep);
      const int second = first >= 0 ? line.Find(sep, first + 11) : -1;
      // A line without both separators is ignored, yet still answers 1.
      if (first < 0 || second < 0) return 1;
      const CString name = line.Left(first);
      const CString mapped = line.Mid(first + 11, second - first - 11);
      // Only the last character counts, so an action is a single digit.
      const DWORD action = DWORD(line[line.GetLength() - 1] - u'0');
      for (INT_PTR i = 0; i < arrMappingNames.GetSize(); ++i)
        if (arrMappingNames[i].CompareNoCase(name) == 0) {
          arrMappingNames[i] = name;
          arrMappingTexts[i] = mapped;
          arrMappingActions[i] = action;
          return 1;
        }
      // The three arrays run in parallel, one index per mapping, so each must grow together with
      // the others.
      arrMappingNames.Add(name);
      arrMappingTexts.Add(mapped);
      arrMappingActions.Add(action);
      return 1;
    }
    case 133: return bStartExcel;
    case 134: return SetFlagSaved(bStartExcel, data);
    case 135: return get_text(strModelDir + u"\\", data);
    case 136: {
      auto* c = static_cast<GENERALCONTAINER*>(data);
      // Each name is shown in its macro form, "speed" as "@speed@". The temporary string lasts
      // until SendMessage returns.
      if (c && c->pData)
        for (INT_PTR i = 0; i < arrStringVarNames.GetSize(); ++i)
          static_cast<CWnd*>(c->pData)
              ->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((u"@" + arrStringVarNames[i] + u"@").GetString()));
      return 1;
    }
    case 137: if (data) strSubProjectsFolder = *text_out(data); return 1;
    case 138: return SetFlagSaved(bResetStringVars, data);
    case 139: return bResetStringVars;
    case 140: return SetFlagSaved(bSaveStringsInCin, data);
    case 141: return SetFlagSaved(bTornadoStart, data);
    case 142: return bTornadoStart;
    case 143: return bTornadoCentreOnScreen;
    case 144: return SetFlagSaved(bTornadoCentreOnScreen, data);
    case 145: return nTornadoMiniX;
    case 146: return SetFlagSaved(nTornadoMiniX, data);
    case 147: return nTornadoMiniY;
    case 148: return SetFlagSaved(nTornadoMiniY, data);
    case 149: return nTornadoMiniWidth;
    case 150: return SetFlagSaved(nTornadoMiniWidth, data);
    case 151: return nTornadoMiniHeight;
    case 152: return SetFlagSaved(nTornadoMiniHeight, data);
    case 153: return SetFlagSaved(bTornadoStartAsMini, data);
    case 154: return bTornadoStartAsMini;
    case 155: return SetFlagSaved(bToolTipWordWrap, data);
    case 156: return bToolTipWordWrap;
    case 157: return SetFlagSaved(nToolTipLineLength, data);
    case 158: return nToolTipLineLength;
    // The scale goes through a pointer because int_in would lose its fraction. It is not saved.
    case 161: if (data) fScaleX = *static_cast<float*>(data); return 1;
    case 162: if (data) fScaleY = *static_cast<float*>(data); return 1;
    case 163: if (data) *static_cast<float*>(data) = fScaleX; return 1;
    case 164: if (data) *static_cast<float*>(data) = fScaleY; return 1;
    // An unknown sub-code also gives 1, so the result cannot show whether a query is supported.
    default: return 1;
  }
}

// Gives -1 while there is no parameter object, otherwise the object's own answer.
int CProject::ParameterQuery(int sub, void* data) {
  if (!pParameters) return -1;
  return pParameters->Query(sub, data);
}
