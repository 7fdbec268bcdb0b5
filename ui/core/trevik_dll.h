#pragma once
// CTrevikDll: Delvo's binding of a simulation engine at run time. It binds
// either the general engine build ("trvdlx32.dll", else "trvdll32.dll",
// with the 21 "trevik_" names) or the product engine ("delvosim.dll", which
// the loader finds as libdelvosim.so, with its 48 eight-character twin
// names), and offers one method per engine function. A method calls the
// public entry when bound, else the twin, else answers -1 (the status 7).
// Each call runs in the project's model folder; texts cross as UTF-8.
//
// The twins' argument lists come from the engine's interface header.
#include <array>
#include <functional>
#include <map>
#include <string>

#include "platform/win32/window.h"

// What the wrapper needs from the library around it.
struct trevik_host {
  std::u16string model_folder;    // empty: no model open; ends with "\" or "/"
  std::u16string project_folder;  // for the "Common files" folder beside it
  std::u16string delvo_folder;    // Delvo's own folder, ending with "\" or "/"
  std::u16string engine_name = u"delvosim.dll";
  int app_type = 5;
  HWND main_window = nullptr;
  // CommandProc code 116: the controls' run notifications.
  std::function<void(int)> notify_controls;
  // Just before a model is sent to be loaded: what was learnt of the old
  // model (the controls' subscript-element answers) is forgotten.
  std::function<void()> model_loading;
  // After a model load: the project's parameter lists read again.
  std::function<void()> reload_parameters;
  std::function<void(const std::u16string&)> show_message;
  // After every binding: the external function library named in the
  // engine's settings file.
  std::function<void(const std::u16string&)> bind_extension;
};

class CTrevikData;
class CStringArray;

class CTrevikDll {
 public:
  static constexpr int PUBLIC_COUNT = 21;
  static constexpr int TWIN_COUNT = 48;

  explicit CTrevikDll(trevik_host* host);
  virtual ~CTrevikDll();
  CTrevikDll(const CTrevikDll&) = delete;
  CTrevikDll& operator=(const CTrevikDll&) = delete;

  // Binds an engine (see the comment above); the result of the general
  // build (1, or 2 for "trvdll32.dll") or of the product engine (1), -1 when
  // none was found.
  int LoadEngine();
  // -1 when nothing is bound; else frees the library and forgets every
  // entry; 1.
  int Unload();
  // Forgets the library and every entry without calling or freeing it: the
  // process is ending, and the engine's statics may be gone already.
  void Abandon();
  bool IsBound() const { return m_hLibrary != nullptr; }
  // The answers about engine libraries outside a trusted folder are kept
  // for the open project (one question per library, however often the
  // model is loaded); a project opened anew asks again.
  void ForgetAnswers() { m_answers.clear(); }
  int IsPublicEngine() const { return m_bPublicNames; }
  // The folder (canonical; "" for none) that the engine counts as the
  // model's own, decided by the project's opening: a model the project's
  // commands load elsewhere makes nothing the engine's own. Told to the
  // engine now and after every binding (each model load binds it anew).
  void PinOwnFolder(const std::string& folder);

  int Command(const std::u16string& command);
  int ToolCommand(const std::u16string& command, HWND window, int extra);
  int SetParentWindow(HWND window);
  int ShowSketch(int view, int option1, int option2, HWND host);
  int StartSimulation(int which, int mode, int overwrite);
  int ContinueSimulation(int steps);
  int FinishSimulation();
  int CheckStatus();
  int BeQuiet(int level);
  // With a buffer: at most `size` characters of the item; the size the whole
  // item needs.
  int GetInfo(int item, char16_t* buffer, int size);
  // 1 when the value was written.
  int GetValue(const std::u16string& name, float* value);
  // The item's zero-separated entries appended to `list`; the list's count,
  // 0 when the item is empty or the engine is not bound.
  int GetInfoList(int item, CStringArray& list);
  // The size of the name list; at most `size` units of it into `buffer`.
  int GetVarNames(const std::u16string& filter, int kind, char16_t* buffer, int size);
  // An attribute of a variable, retried without its subscripts and quoted.
  int GetVarAttrib(const std::u16string& name, int attribute, char16_t* buffer, int size);
  // The entries of a name list or of an attribute, appended.
  int GetVarNameList(const std::u16string& filter, int kind, CStringArray& list);
  int GetAttributeList(const std::u16string& name, int attribute, CStringArray& list);
  // The request's series from its run, asked in steps of 1000 points under
  // the normalised name: the number of points, -1 without run or variable,
  // 0 when it must not fetch.
  int GetData(CTrevikData* request);
  // The values of a variable across the simulations of a sensitivity run
  // at one time (on `time_base`): their number, written into `values` up to
  // `capacity`; with no array and capacity 0 only the number. -1 without
  // the engine's entry.
  int GetSensAtTime(const std::u16string& run, const std::u16string& variable, const std::u16string& time_base,
                    const float* time, float* values, int capacity);
  // A subscripted name as the run stores it: each subscript that is not an
  // element of its range (a range or sub-range name) becomes the first
  // element of that range's other expansion. Names without subscripts, with
  // more than eight, or whose ranges the engine does not give stay as they
  // are.
  std::u16string NormaliseDataName(const std::u16string& name);
  // The engine closes a loaded run unless it is displayed. 1.
  int ReleaseRun(const std::u16string& run);
  // The boxes of `min_level` and up (6 information to 10) that the engine
  // held since the last call (loaded as a library, it shows none itself),
  // one per line; from then on they count as told. Empty with an engine that
  // keeps no such record.
  std::u16string TakeHeldMessages(int min_level = 6);

  const std::u16string& GetVersionText() const { return m_strVersion; }
  const std::u16string& GetExternalFunctionLibrary() const { return m_strExternalLibrary; }
  HWND GetCallbackWindow() const { return m_hCallbackWindow; }

  // The names bound, in slot order.
  static const std::array<const char*, PUBLIC_COUNT>& PublicNames();
  static const std::array<const char*, TWIN_COUNT>& TwinNames();
  void* PublicEntry(int slot) const { return m_public[size_t(slot)]; }
  void* TwinEntry(int slot) const { return m_twins[size_t(slot)]; }

 private:
  int BindPublicEntryPoints(int alternative);
  int BindShortEntryPoints();
  void AfterBinding(bool public_names);
  void ForgetEntries();
  HMODULE LoadFrom(const std::u16string& name);
  // `name` in `folder` (ending with a separator) under the trust rule.
  HMODULE LoadBeside(const std::u16string& folder, const std::u16string& name);
  template <class F>
  F PublicFn(int slot) const {
    return reinterpret_cast<F>(m_public[size_t(slot)]);
  }
  template <class F>
  F TwinFn(const char* name) const;

  trevik_host* m_host;
  std::u16string m_strVersion;
  int m_bPublicNames = 0;
  HWND m_hCallbackWindow = nullptr;
  std::array<void*, PUBLIC_COUNT> m_public{};
  std::array<void*, TWIN_COUNT> m_twins{};
  HMODULE m_hLibrary = nullptr;
  int m_parentValues[2] = {-1, -1};
  std::u16string m_strExternalLibrary;
  std::map<std::string, bool> m_answers;  // by the judged file's path and identity
  bool m_ownFolderPinned = false;
  std::string m_ownFolder;
  void TellOwnFolder();
};
