// Delvo's engine binding (see trevik_dll.h).
#include "ui/core/trevik_dll.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/general_container.h"
#include "platform/files/folder_trust.h"
#include "platform/files/paths.h"
#include "platform/loader/library_file.h"
#include "platform/loader/loader.h"
#include "platform/registry/registry.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/win32/files.h"
#include "platform/win32/loader.h"
#include "platform/win32/message_box.h"
#include "platform/win32/profile.h"
#include "ui/core/set_cur_dir.h"
#include "ui/core/trevik_public.h"

namespace {

// Slot numbers are positions in PublicNames(), since BindPublicEntryPoints stores each address at
// its name's index: COMMAND_TEXT is 2, where "trevik_command" stands. The two lists must change
// together.
enum public_slot {
  BE_QUIET, CHECK_STATUS, COMMAND_TEXT, CONTINUE_SIMULATION, FINISH_SIMULATION, GET_DATA, GET_INFO, GET_VAL,
  GET_VARATTRIB, GET_VARNAMES, SET_PARENT_WINDOW, SHOW_SKETCH, START_SIMULATION, TOOL_COMMAND,
};

constexpr char16_t NO_ENGINE[] = u"Error. Could not find any Trevik DLLs. Model will not function.";

std::string utf8(const std::u16string& s) { return plat_utf16_to_utf8(s); }

std::u16string upper(const std::u16string& s) {
  std::u16string out = s;
  for (char16_t& c : out) c = plat_upper_case(c);
  return out;
}

bool starts_with_nocase(const std::u16string& text, const std::u16string& prefix) {
  return text.size() >= prefix.size() && upper(text.substr(0, prefix.size())) == upper(prefix);
}

bool file_exists(const std::u16string& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Text cut at its last "\" or "/" (the whole text when it has none).
std::u16string cut_at_last_separator(const std::u16string& s) {
  const size_t at = s.find_last_of(u"\\/");
  return at == std::u16string::npos ? s : s.substr(0, at);
}

// Folder comparisons need both sides in the form plat_real_path gives. An empty path stays empty,
// so an unset folder is not resolved into some real one.
std::string canonical(const std::u16string& path) {
  return path.empty() ? std::string() : plat_real_path(plat_native_path(utf8(path)));
}

// "/opt/eng/a.dll" gives "/opt/eng", "/a.dll" gives "/", and a name without a slash gives empty
// text.
std::string folder_of(const std::string& native) {
  const size_t at = native.find_last_of('/');
  return at == std::string::npos ? std::string() : at == 0 ? std::string("/") : native.substr(0, at);
}

// True when `folder` is `other` or lies under it, not the reverse. An empty `other` matches
// nothing.
bool same_or_inside(const std::string& folder, const std::string& other) {
  return !other.empty() && (folder == other || plat_path_inside(folder, other));
}

// Folders the user's settings allow to hold native code (shared with the
// engine's own trust rule).
std::vector<std::string> folders_from_settings() {
  std::vector<std::string> folders;
  const auto listed = plat_reg_get_string("HKEY_CURRENT_USER\\Software\\Halvora\\Trevik DLL", "TrustedFolders");
  if (!listed) return folders;
  size_t start = 0;
  // Empty pieces are skipped: "a;;b" gives two folders. The last piece ends at size(), so `start`
  // becomes size() + 1 and the loop stops.
  while (start <= listed->size()) {
    size_t end = listed->find(';', start);
    if (end == std::string::npos) end = listed->size();
    if (end > start) folders.push_back(plat_real_path(plat_native_path(listed->substr(start, end - start))));
    start = end + 1;
  }
  return folders;
}

}  // namespace

// The first fourteen names follow public_slot, so a new name goes after them; one put in earlier
// would shift the slots.
const std::array<const char*, CTrevikDll::PUBLIC_COUNT>& CTrevikDll::PublicNames() {
  static const std::array<const char*, PUBLIC_COUNT> names = {
      "trevik_be_quiet",         "trevik_check_status",     "trevik_command",         "trevik_continue_simulation",
      "trevik_finish_simulation", "trevik_get_data",        "trevik_get_info",        "trevik_get_val",
      "trevik_get_varattrib",    "trevik_get_varnames",     "trevik_set_parent_window", "trevik_show_sketch",
      "trevik_start_simulation", "trevik_tool_command",     "trevik_flexitune_vals",  "trevik_get_varoff",
      "trevik_get_dpval",        "trevik_get_substring",    "trevik_get_vecvals",     "trevik_get_dpvecvals",
      "trevik_get_sens_at_time"};
  return names;
}

// TwinFn finds these by their text, so no enum depends on their order, but m_twins must be filled
// from this same array.
const std::array<const char*, CTrevikDll::TWIN_COUNT>& CTrevikDll::TwinNames() {
  static const std::array<const char*, TWIN_COUNT> names = {
      "f0s0g4c1", "x6r9u6n3", "e1r2t3y4", "r1t2y3u4", "c4s5w8f9", "z8w2e4k5", "m3k1q9e4", "z8e6w2t7",
      "b8e4k2l1", "m2s0i8e3", "c9s8w3e6", "m1e3q7p4", "i4d8v3b9", "r7e6m4w3", "h1k2m3x8", "q9d7c8x1",
      "z7w6m2n3", "l3w9c7s2", "m1w8q9c4", "x7c3e2w5", "l7e4p3w8", "b1l3j9g2", "i3d7e8h1", "o0n2e3p5",
      "v8m2u9w1", "l3n8d0s8", "x7m3j2d9", "z8s7g3l2", "a9v7l3j4", "c8s1g3p8", "a8e6w2m4", "s1w9d4s3",
      "a9s4m7q3", "r8c3s1m2", "b4s8w9c2", "z8w3m2q6", "f6e8u2m3", "o2s9f4e1", "l3n4u8r9", "o4m3i2l1",
      "p3k8d9c1", "r9n3m2w7", "f8d3x2m1", "p1z3w5m2", "y3m2q9w3", "x9d2m4e7", "o3m2s8d2", "i2w9q8c3"};
  return names;
}

// The index found in the names is also the index in m_twins. Null means that the name is not
// listed or that the bound library lacks it, so callers test the result. Nothing checks that F
// matches the entry's real signature.
template <class F>
F CTrevikDll::TwinFn(const char* name) const {
  const auto& names = TwinNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (std::strcmp(names[i], name) == 0) return reinterpret_cast<F>(m_twins[i]);
  return nullptr;
}

// The host is borrowed, not owned. It must outlive this object, because the destructor's Unload
// still reads its model folder when a library is bound.
CTrevikDll::CTrevikDll(trevik_host* host) : m_host(host) {}

CTrevikDll::~CTrevikDll() { Unload(); }

// Both tables hold addresses inside the library, so they are emptied whenever its handle is given
// up; the calls below then find nulls and answer their failure value.
void CTrevikDll::ForgetEntries() {
  m_public.fill(nullptr);
  m_twins.fill(nullptr);
}

int CTrevikDll::Unload() {
  if (!m_hLibrary) return -1;
  // Has to come before FreeLibrary, while the engine's entry can still be called.
  SetParentWindow(nullptr);
  FreeLibrary(m_hLibrary);
  m_hLibrary = nullptr;
  m_parentValues[0] = m_parentValues[1] = -1;
  ForgetEntries();
  return 1;
}

// Unlike Unload, this neither calls the engine nor frees the library: only this object's handle
// and addresses are dropped, and the library stays loaded.
void CTrevikDll::Abandon() {
  m_hLibrary = nullptr;
  m_parentValues[0] = m_parentValues[1] = -1;
  ForgetEntries();
}

HMODULE CTrevikDll::LoadFrom(const std::u16string& name) { return LoadLibraryW(name.c_str()); }

// An engine beside a project runs code of whoever could put it there: it
// loads without asking only from the installation's folder, a folder the
// settings allow, or the project's own model or common folder when that
// folder is private to the user (never one under a shared temporary folder,
// never a package's working folder: what a package carries is outside
// content wherever the package lay); anything else is asked about, once for
// the open project, and nobody to answer means No. Exactly the
// file judged is loaded: no name mapping or search after the judgment.
HMODULE CTrevikDll::LoadBeside(const std::u16string& folder, const std::u16string& name) {
  const std::string file = plat_library_file_in_folder(utf8(folder + name));
  // Links are resolved first, so the folder judged below is the one that really holds the file.
  const std::string real = file.empty() ? std::string() : plat_real_path(file);
  // Read before the judgment and handed to the load at the end, so that both concern the same file
  // even if the question stays open for long.
  plat_file_identity judged;
  if (real.empty() || !plat_file_identity_of(real, &judged)) return nullptr;
  const std::string where = folder_of(real);
  // The project's folder is the one pinned when it was opened, not what
  // the folder's path leads to now: the model folder inside it, or the
  // "Common files" folder beside it.
  const std::string own = plat_pinned_folder(plat_project_folder());
  const size_t cut = own.rfind('/');
  // With "/work/plan" pinned, this accepts "/work/plan" itself, folders inside it such as
  // "/work/plan/model", and "/work/Common files" beside it.
  const bool pinned_place =
      !own.empty() && (where == own || plat_path_inside(where, own) ||
                       (cut != std::string::npos && where == own.substr(0, cut) + "/Common files"));
  // Being in the project's place is not enough: the resolved file must still lie in the folder
  // asked for, so a link leading elsewhere does not count, and plat_own_folder_trusted must agree
  // as well.
  bool trusted = where == canonical(m_host->delvo_folder) ||
                 (where == canonical(folder) && pinned_place && plat_own_folder_trusted(where));
  for (const std::string& allowed : folders_from_settings()) trusted = trusted || same_or_inside(where, allowed);
  if (!trusted) {
    // An answer holds for this path together with its device and inode, so a file with another
    // inode at the same path is asked about again.
    const std::string key = real + "\n" + std::to_string(judged.device) + ":" + std::to_string(judged.inode);
    auto known = m_answers.find(key);
    if (known == m_answers.end()) {
      const std::u16string question = u"The engine library " + plat_utf8_to_utf16(real) +
                                      u" is not in a folder you trust. Load it anyway?";
      // No is the default button, and any result but IDYES, a box that failed to open included, is
      // remembered as No.
      const bool yes = MessageBoxW(m_host->main_window, question.c_str(), u"Security Warning",
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
      known = m_answers.emplace(key, yes).first;
    }
    if (!known->second) return nullptr;
  }
  return plat_load_library_file(real, &judged);
}

// Looks for an engine in three steps: trvdlx32.dll by its public names, then the host's engine by
// the short names, then trvdll32.dll. Each step runs only if those before it failed. The answer is
// 1 after either of the first two, 2 for trvdll32.dll and -1 when nothing was found.
int CTrevikDll::LoadEngine() {
  int general = BindPublicEntryPoints(0);
  int product = -1;
  if (general != 1) {
    product = BindShortEntryPoints();
    if (product == -1) general = BindPublicEntryPoints(1);
    if (product == -1 && general == -1 && m_host->show_message) m_host->show_message(NO_ENGINE);
  }
  BeQuiet(1);
  std::vector<char16_t> version(44, u' ');
  version[43] = 0;
  // GetInfo may fill all 43 units without adding a zero, so element 43 serves as the terminator.
  // With no engine bound the buffer is untouched and the version becomes 43 spaces.
  GetInfo(2, version.data(), 43);
  m_strVersion = version.data();
  if (general == -1) return product;
  SetParentWindow(nullptr);
  return general;
}

// Lets go of the present library before looking for another, so a failed search leaves nothing
// bound. Alternative 0 looks for trvdlx32.dll, alternative 1 for trvdll32.dll.
int CTrevikDll::BindPublicEntryPoints(int alternative) {
  Unload();
  const std::u16string& model = m_host->model_folder;
  CSetCurDir here(model);
  m_bPublicNames = 0;
  int result = 1;
  HMODULE lib = nullptr;
  if (alternative == 0) {
    // Without a model, the general build is looked for where the system's
    // own libraries are (the installation's folder, then the system's search).
    lib = model.empty() ? LoadFrom(u"trvdlx32.dll") : LoadBeside(model, u"trvdlx32.dll");
    if (!lib && !m_host->project_folder.empty()) {
      // The first cut removes only the closing separator, the second the project's own name:
      // "C:\work\plan\" becomes "C:\work\plan", then "C:\work", and the library is sought in
      // "C:\work\Common files\".
      const std::u16string beside = cut_at_last_separator(cut_at_last_separator(m_host->project_folder));
      lib = LoadBeside(beside + u"\\Common files\\", u"trvdlx32.dll");
    }
  }
  if (lib) {
    m_bPublicNames = 1;
  } else if (m_host->app_type == 10) {
    // This application type does not go on to trvdll32.dll, even with alternative 1.
    m_bPublicNames = 1;
  } else if (alternative == 1) {
    lib = LoadFrom(u"trvdll32.dll");
    if (lib) result = 2;
  }
  // Having no library counts as success while no model is open. LoadEngine then tries neither the
  // short names nor trvdll32.dll, and shows no message.
  if (!lib) return model.empty() ? 1 : -1;
  m_hLibrary = lib;
  const auto& names = PublicNames();
  // An entry the library lacks is stored as null and does not fail the binding; only the call that
  // needs it answers failure.
  for (size_t i = 0; i < names.size(); ++i) m_public[i] = reinterpret_cast<void*>(GetProcAddress(lib, names[i]));
  if (m_bPublicNames) {
    SetParentWindow(nullptr);
    BeQuiet(1);
  }
  AfterBinding(true);
  return result;
}

int CTrevikDll::BindShortEntryPoints() {
  HMODULE lib = LoadFrom(m_host->engine_name);
  if (!lib && !m_host->delvo_folder.empty()) lib = LoadFrom(m_host->delvo_folder + m_host->engine_name);
  if (!lib) return -1;
  // Comes after the new library has loaded, so a failed load leaves the present binding as it was.
  // It also clears m_public, which matters because calls prefer a public entry to a twin.
  Unload();
  m_bPublicNames = 0;
  m_hLibrary = lib;
  const auto& names = TwinNames();
  for (size_t i = 0; i < names.size(); ++i) m_twins[i] = reinterpret_cast<void*>(GetProcAddress(lib, names[i]));
  AfterBinding(false);
  return 1;
}

// The engine's settings file, its external function library, and the
// callback window, after either kind of binding.
void CTrevikDll::PinOwnFolder(const std::string& folder) {
  // The folder is kept as well as told, so it may be pinned before any library is loaded and
  // reaches each one bound later.
  m_ownFolderPinned = true;
  m_ownFolder = folder;
  TellOwnFolder();
}

// An engine without the entry has no pin: it judges as it always did.
void CTrevikDll::TellOwnFolder() {
  // The flag decides, not the text: an empty folder that was pinned is still told.
  if (!m_ownFolderPinned || !m_hLibrary) return;
  if (auto pin = reinterpret_cast<int (*)(const char*)>(GetProcAddress(m_hLibrary, "trevik_pin_own_folder")))
    pin(m_ownFolder.c_str());
}

void CTrevikDll::AfterBinding(bool) {
  // Before the settings file can name a library to load.
  TellOwnFolder();
  std::u16string ini = m_host->model_folder + u"trevik.ini";
  // A trevik.ini in the model folder replaces the installation's one as a whole; the two are not
  // merged.
  if (m_host->model_folder.empty() || !file_exists(ini)) ini = m_host->delvo_folder + u"trevik.ini";
  m_strExternalLibrary.clear();
  if (file_exists(ini)) {
    Command(u"SPECIAL>READINI|" + ini);
    std::vector<char16_t> value(261, 0);
    GetPrivateProfileStringW(u"trevik", u"ExternalFunctionLibrary", u"", value.data(), 261, ini.c_str());
    m_strExternalLibrary = value.data();
  } else {
    Command(u"");
  }
  // Called with empty text too, when no settings file names a library, so a name from the previous
  // binding does not linger in the host.
  if (m_host->bind_extension) m_host->bind_extension(m_strExternalLibrary);
  // A newly loaded engine does not know the window given to the one before it, so it is told
  // again.
  if (m_hCallbackWindow) ToolCommand(u"SPECIAL>CALLBACKWINDOW", m_hCallbackWindow, 0);
}

// Sends one command to the bound engine. SPECIAL>LOADMODEL first replaces the engine with a
// freshly loaded one and then goes to that. The nested Command calls made by AfterBinding are not
// LOADMODEL, so the reload does not repeat itself.
int CTrevikDll::Command(const std::u16string& command) {
  std::string text = utf8(command);
  auto pub = PublicFn<trevik_command_fn>(COMMAND_TEXT);
  auto twin = TwinFn<engine_command_fn>("c4s5w8f9");
  // This applies to LOADMODEL as well: an engine must already be bound by LoadEngine before a
  // model can be loaded this way.
  if (!pub && !twin) return -1;
  CSetCurDir here(m_host->model_folder);
  const std::u16string upper_command = upper(command);
  const bool load_model = starts_with_nocase(command, u"SPECIAL>LOADMODEL");
  if (load_model) {
    // The host hears of the new model while the old engine is still loaded.
    if (m_host->model_loading) m_host->model_loading();
    Unload();
    LoadEngine();
    if (m_host->main_window) {
      // Unload has just set both values to -1. With a main window they become 0 before
      // SetParentWindow passes them on.
      m_parentValues[0] = m_parentValues[1] = 0;
      SetParentWindow(m_host->main_window);
    } else {
      SetParentWindow(nullptr);
    }
    // The addresses fetched at the top belonged to the library that was unloaded, so calling them
    // now would jump into freed code.
    pub = PublicFn<trevik_command_fn>(COMMAND_TEXT);
    twin = TwinFn<engine_command_fn>("c4s5w8f9");
    if (!pub && !twin) return -1;
  }
  int result = -1;
  // Whatever the engine throws ends here as -1, and the host gets neither reload_parameters nor a
  // notification for that command.
  try {
    result = pub ? pub(text.c_str()) : twin(0, 0, engine_mask(text.c_str()));
  } catch (...) {
    return -1;
  }
  if (load_model && m_host->reload_parameters) m_host->reload_parameters();
  if (m_host->notify_controls) {
    auto has = [&](const char16_t* part) { return upper_command.find(part) != std::u16string::npos; };
    // The text may stand anywhere in the command, in any case. At most one of this chain is sent,
    // 4 may follow it, and 9 comes last: "menu>run" gives 3, then 9.
    if (has(u"MENU>RUN")) m_host->notify_controls(3);
    else if (has(u"MENU>GAME")) m_host->notify_controls(5);
    else if (has(u"GAME>GAMEON")) m_host->notify_controls(6);
    else if (has(u"GAME>ENDGAME")) m_host->notify_controls(7);
    else if (has(u"STOPSIM")) m_host->notify_controls(8);
    if (has(u"MENU>FLEXITUNE")) m_host->notify_controls(4);
    m_host->notify_controls(9);
  }
  return result;
}

int CTrevikDll::ToolCommand(const std::u16string& command, HWND window, int extra) {
  if (!window) return -1;
  // Remembered before any entry is looked up, so a window given while no engine is bound still
  // reaches the next one through AfterBinding.
  if (plat_equal_nocase(command, u"SPECIAL>CALLBACKWINDOW")) m_hCallbackWindow = window;
  const std::string text = utf8(command);
  CSetCurDir here(m_host->model_folder);
  if (auto pub = PublicFn<trevik_tool_command_fn>(TOOL_COMMAND)) return pub(text.c_str(), window, extra);
  auto twin = TwinFn<decltype(&e1r2t3y4)>("e1r2t3y4");
  // Only the twin needs a live window; the public entry gets the handle without this check.
  if (twin && IsWindow(window))
    return twin(0, reinterpret_cast<intptr_t>(text.c_str()), extra, engine_mask(reinterpret_cast<void*>(window)), 0);
  return -1;
}

// Only the public entry receives the two m_parentValues; the twin gets the window and zeros.
int CTrevikDll::SetParentWindow(HWND window) {
  CSetCurDir here(m_host->model_folder);
  if (auto pub = PublicFn<trevik_set_parent_window_fn>(SET_PARENT_WINDOW))
    return pub(window, m_parentValues[0], m_parentValues[1]);
  if (auto twin = TwinFn<decltype(&y3m2q9w3)>("y3m2q9w3")) return twin(0, 0, reinterpret_cast<intptr_t>(window), 0);
  return -1;
}

int CTrevikDll::ShowSketch(int view, int option1, int option2, HWND host) {
  CSetCurDir here(m_host->model_folder);
  if (auto pub = PublicFn<trevik_show_sketch_fn>(SHOW_SKETCH)) return pub(view, option1, option2, host);
  if (auto twin = TwinFn<decltype(&f0s0g4c1)>("f0s0g4c1"))
    return twin(0, engine_mask(reinterpret_cast<void*>(host)), view, option1, option2);
  return -1;
}

int CTrevikDll::StartSimulation(int which, int mode, int overwrite) {
  // The controls are told before an entry is looked up, so they hear 0 even when the call then
  // answers -1.
  if (m_host->notify_controls) m_host->notify_controls(0);
  CSetCurDir here(m_host->model_folder);
  if (auto pub = PublicFn<trevik_start_simulation_fn>(START_SIMULATION)) return pub(which, mode, overwrite);
  // The twin takes `mode` before `which`, the reverse of the public entry.
  if (auto twin = TwinFn<decltype(&m1e3q7p4)>("m1e3q7p4")) return twin(mode, which, 0, overwrite);
  return -1;
}

int CTrevikDll::ContinueSimulation(int steps) {
  if (m_host->notify_controls) m_host->notify_controls(1);
  CSetCurDir here(m_host->model_folder);
  if (auto pub = PublicFn<trevik_continue_simulation_fn>(CONTINUE_SIMULATION)) return pub(steps);
  if (auto twin = TwinFn<decltype(&i4d8v3b9)>("i4d8v3b9")) return twin(0, 0, steps, 0);
  return -1;
}

int CTrevikDll::FinishSimulation() {
  CSetCurDir here(m_host->model_folder);
  if (auto pub = PublicFn<trevik_finish_simulation_fn>(FINISH_SIMULATION)) return pub();
  if (auto twin = TwinFn<decltype(&p1z3w5m2)>("p1z3w5m2")) return twin(0, 0, 0, 0);
  return -1;
}

// Answers 7, not -1, when no entry is bound, so callers must not test for a negative status.
int CTrevikDll::CheckStatus() {
  CSetCurDir here(m_host->model_folder);
  if (auto pub = PublicFn<trevik_check_status_fn>(CHECK_STATUS)) return pub();
  if (auto twin = TwinFn<decltype(&b4s8w9c2)>("b4s8w9c2")) return twin(0, 0, 0, 0);
  return 7;
}

int CTrevikDll::BeQuiet(int level) {
  CSetCurDir here(m_host->model_folder);
  if (auto pub = PublicFn<trevik_be_quiet_fn>(BE_QUIET)) return pub(level);
  if (auto twin = TwinFn<decltype(&l3n8d0s8)>("l3n8d0s8")) return twin(0, 0, 0, level);
  return -1;
}

// Returns the engine's own answer, which callers take as the size needed, not the number of units
// copied. A null buffer or a size of 0 or less asks for that answer alone.
int CTrevikDll::GetInfo(int item, char16_t* buffer, int size) {
  auto pub = PublicFn<trevik_get_info_fn>(GET_INFO);
  auto twin = TwinFn<decltype(&a9s4m7q3)>("a9s4m7q3");
  if (!pub && !twin) return -1;
  CSetCurDir here(m_host->model_folder);
  auto ask = [&](char* narrow, int length) {
    return pub ? pub(item, narrow, length) : twin(item, length, 0, engine_arg(narrow));
  };
  if (!buffer || size <= 0) return ask(nullptr, 0);
  std::vector<char> narrow(size_t(size) + 1, 0);
  const int needed = ask(narrow.data(), size);
  // The item is a list of zero-terminated entries: convert all `size` bytes.
  const std::u16string wide = plat_utf8_to_utf16(std::string_view(narrow.data(), size_t(size)));
  // Letters of several bytes make the wide text shorter: 10 bytes with one two-byte letter give 9
  // units, and buffer[9] gets a zero. Plain ASCII fills all 10 and gets no extra zero, so callers
  // keep a spare unit.
  const size_t n = std::min(wide.size(), size_t(size));
  std::copy(wide.begin(), wide.begin() + long(n), buffer);
  if (n < size_t(size)) buffer[n] = 0;
  return needed;
}

int CTrevikDll::GetValue(const std::u16string& name, float* value) {
  auto pub = PublicFn<trevik_get_val_fn>(GET_VAL);
  auto twin = TwinFn<decltype(&o0n2e3p5)>("o0n2e3p5");
  if ((!pub && !twin) || !value) return -1;
  CSetCurDir here(m_host->model_folder);
  const std::string text = utf8(name);
  if (pub) return pub(text.c_str(), value);
  // The twin delivers the float as 32 raw bits, which are copied without conversion. Unless it
  // answers 1, *value keeps what it held.
  int32_t bits = 0;
  const int r = twin(0, engine_arg(text.c_str()), 0, engine_arg(&bits));
  if (r == 1) std::memcpy(value, &bits, sizeof bits);
  return r;
}

namespace {

// Splits a zero-separated list of `size` units into entries, stopping at
// the first empty one.
int append_entries(const std::u16string& text, CStringArray& list) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find(u'\0', at);
    const std::u16string entry = text.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
    // "a", zero, "b", zero, zero gives two entries. The empty entry also ends the scan before any
    // zero padding behind the list.
    if (entry.empty()) break;
    list.Add(CString(entry));
    if (end == std::u16string::npos) break;
    at = end + 1;
  }
  // Counts the whole list, including entries it held before the call, because nothing here empties
  // it.
  return int(list.GetSize());
}

// The length is passed explicitly so that the zeros between entries are converted too instead of
// ending the text.
std::u16string narrow_to_wide(const std::vector<char>& narrow, size_t bytes) {
  return plat_utf8_to_utf16(std::string_view(narrow.data(), std::min(bytes, narrow.size())));
}

}  // namespace

int CTrevikDll::GetInfoList(int item, CStringArray& list) {
  const int size = GetInfo(item, nullptr, 0);
  // Covers -1 for no engine as well as a list too short to be read; `list` stays untouched.
  if (size <= 2) return 0;
  std::vector<char16_t> buffer(size_t(size) + 1, 0);
  GetInfo(item, buffer.data(), size);
  return append_entries(std::u16string(buffer.data(), size_t(size)), list);
}

// Follows GetInfo in its answer, its size query and its ending zero, with the filter and the kind
// choosing the names.
int CTrevikDll::GetVarNames(const std::u16string& filter, int kind, char16_t* buffer, int size) {
  auto pub = PublicFn<trevik_get_varnames_fn>(GET_VARNAMES);
  auto twin = TwinFn<decltype(&z7w6m2n3)>("z7w6m2n3");
  if (!pub && !twin) return -1;
  CSetCurDir here(m_host->model_folder);
  const std::string f = utf8(filter);
  auto ask = [&](char* narrow, int length) {
    return pub ? pub(f.c_str(), kind, narrow, length) : twin(kind, engine_arg(narrow), engine_arg(f.c_str()), length);
  };
  if (!buffer || size <= 0) return ask(nullptr, 0);
  std::vector<char> narrow(size_t(size) + 1, 0);
  const int needed = ask(narrow.data(), size);
  const std::u16string wide = narrow_to_wide(narrow, size_t(size));
  const size_t n = std::min(wide.size(), size_t(size));
  std::copy(wide.begin(), wide.begin() + long(n), buffer);
  if (n < size_t(size)) buffer[n] = 0;
  return needed;
}

// Tries up to four spellings and goes on only after -1. For flow rate[north] they are the name as
// given, flow rate, "flow rate"[north] and "flow rate" with the quotes. A name without a bracket
// has two, plain and quoted.
int CTrevikDll::GetVarAttrib(const std::u16string& name, int attribute, char16_t* buffer, int size) {
  auto pub = PublicFn<trevik_get_varattrib_fn>(GET_VARATTRIB);
  auto twin = TwinFn<decltype(&r7e6m4w3)>("r7e6m4w3");
  if (!pub && !twin) return -1;
  CSetCurDir here(m_host->model_folder);
  std::vector<char> narrow(size_t(std::max(size, 0)) + 1, 0);
  auto ask = [&](const std::u16string& n) {
    // Each try starts from zeros, so nothing a failed spelling wrote can mix with the next answer.
    std::fill(narrow.begin(), narrow.end(), 0);
    const std::string text = utf8(n);
    char* out = buffer && size > 0 ? narrow.data() : nullptr;
    const int length = out ? size : 0;
    return pub ? pub(text.c_str(), attribute, out, length)
               : twin(attribute, engine_arg(out), engine_arg(text.c_str()), length);
  };
  int result = ask(name);
  const size_t bracket = name.find(u'[');
  if (result == -1 && bracket != std::u16string::npos) result = ask(name.substr(0, bracket));
  std::u16string quoted;
  if (result == -1) {
    quoted = bracket == std::u16string::npos ? u"\"" + name + u"\""
                                             : u"\"" + name.substr(0, bracket) + u"\"" + name.substr(bracket);
    result = ask(quoted);
  }
  if (result == -1 && bracket != std::u16string::npos) result = ask(quoted.substr(0, quoted.find(u'[')));
  // Also runs when every spelling failed: the caller's buffer is then overwritten with what the
  // last try left, zeros if it wrote nothing.
  if (buffer && size > 0) {
    const std::u16string wide = narrow_to_wide(narrow, size_t(size));
    const size_t n = std::min(wide.size(), size_t(size));
    std::copy(wide.begin(), wide.begin() + long(n), buffer);
    if (n < size_t(size)) buffer[n] = 0;
  }
  return result;
}

int CTrevikDll::GetVarNameList(const std::u16string& filter, int kind, CStringArray& list) {
  int size = GetVarNames(filter, kind, nullptr, 0);
  if (size <= 0) return 0;
  // The engine may answer a larger list the second time: grow and ask again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::vector<char16_t> buffer(size_t(size) + 1, 0);
    const int needed = GetVarNames(filter, kind, buffer.data(), size);
    if (needed <= size) return append_entries(std::u16string(buffer.data(), size_t(size)), list);
    size = needed;
  }
  return 0;
}

// Reads in the same growing way as GetVarNameList, but keeps failure (-1) apart from an attribute
// without content (0).
int CTrevikDll::GetAttributeList(const std::u16string& name, int attribute, CStringArray& list) {
  int size = GetVarAttrib(name, attribute, nullptr, 0);
  if (size <= 0) return size < 0 ? -1 : 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::vector<char16_t> buffer(size_t(size) + 1, 0);
    const int needed = GetVarAttrib(name, attribute, buffer.data(), size);
    if (needed < 0) return -1;
    if (needed <= size) return append_entries(std::u16string(buffer.data(), size_t(size)), list);
    size = needed;
  }
  return 0;
}

int CTrevikDll::GetData(CTrevikData* request) {
  if (!request || request->strRunFile.IsEmpty() || request->strVariable.IsEmpty()) return -1;
  // Returns before the series is cleared, so points already held by the request stay.
  if (request->nNoFetch != 0) return 0;
  // Cleared before any entry is looked up, so a fetch that fails leaves no points of an earlier
  // one behind.
  request->SetSeries(nullptr, nullptr, 0);
  auto pub = PublicFn<trevik_get_data_fn>(GET_DATA);
  auto twin = TwinFn<decltype(&m2s0i8e3)>("m2s0i8e3");
  if (!pub && !twin) return -1;
  CSetCurDir here(m_host->model_folder);
  const std::string run = request->strRunFile.ToUtf8();
  const std::string variable = utf8(NormaliseDataName(request->strVariable.str()));
  const std::string base = request->strTimeBase.ToUtf8();
  auto fetch = [&](float* values, float* times, int room) {
    return pub ? pub(run.c_str(), variable.c_str(), base.c_str(), values, times, room)
               : twin(0, engine_arg(variable.c_str()), 0, engine_arg(times), room, engine_arg(run.c_str()),
                      engine_arg(base.c_str()), engine_arg(values));
  };
  // Asked with no room the engine tells the series' length, so one read
  // takes it all: a series of n points costs two reads of n, not n / 1000
  // reads that each read it whole. The read has room for one more point,
  // so that a series that grew in between (a run still writing it), or an
  // engine that does not tell the length, shows as a full buffer; the room
  // then doubles, up to a bound no run file exceeds, so that a lying engine
  // cannot make us allocate without end.
  constexpr int most = 64 * 1024 * 1024;
  const int told = fetch(nullptr, nullptr, 0);
  // A told length of 250 gives room for 251, and a read of 250 ends the loop at once. Without a
  // usable length the reading starts at 1000.
  int room = told > 0 && told < most ? told + 1 : 1000;
  for (;;) {
    std::vector<float> values(static_cast<size_t>(room)), times(static_cast<size_t>(room));
    const int got = fetch(values.data(), times.data(), room);
    if (got < room) {
      const int points = std::max(got, 0);
      // Times come first here, while `fetch` takes the values first; both are float arrays, so the
      // compiler would not notice a swap.
      request->SetSeries(times.data(), values.data(), points);
      return points;
    }
    // Still full at the bound: the series stays empty, as cleared above, and 0 is returned.
    if (room >= most) return 0;
    // Comparing with half the bound keeps the doubling from passing it: 1000 becomes 2000, while
    // anything above 33554432 goes straight to `most`.
    room = room > most / 2 ? most : room * 2;
  }
}

// Goes through the twin alone, so it answers -1 while the library is bound by its public names.
// The variable is normalised as in GetData, and null `values` passes a capacity of 0.
int CTrevikDll::GetSensAtTime(const std::u16string& run, const std::u16string& variable,
                              const std::u16string& time_base, const float* time, float* values, int capacity) {
  auto twin = TwinFn<decltype(&m3k1q9e4)>("m3k1q9e4");
  if (!twin) return -1;
  CSetCurDir here(m_host->model_folder);
  const std::string r = utf8(run), v = utf8(NormaliseDataName(variable)), b = utf8(time_base);
  return twin(engine_arg(v.c_str()), 0, engine_arg(values), engine_arg(r.c_str()), engine_arg(time),
              values ? capacity : 0, 0, engine_arg(b.c_str()));
}

// Sent as a data request with an empty variable and no room for points. The engine's answer is not
// looked at, and 1 comes back even when no engine is bound.
int CTrevikDll::ReleaseRun(const std::u16string& run) {
  std::u16string name = run;
  while (!name.empty() && name.front() == u' ') name.erase(name.begin());
  while (!name.empty() && name.back() == u' ') name.pop_back();
  const std::string text = utf8(name);
  CSetCurDir here(m_host->model_folder);
  if (auto pub = PublicFn<trevik_get_data_fn>(GET_DATA)) pub(text.c_str(), "", "", nullptr, nullptr, 0);
  else if (auto twin = TwinFn<decltype(&m2s0i8e3)>("m2s0i8e3"))
    twin(0, engine_arg(""), 0, 0, 0, engine_arg(text.c_str()), engine_arg(""), 0);
  return 1;
}

std::u16string CTrevikDll::TakeHeldMessages(int min_level) {
  using held_fn = int (*)(char* buffer, int size, int min_level, int clear);
  // This entry is in neither name table, so it is looked up at each call; a library without it
  // gives empty text.
  auto held = m_hLibrary ? reinterpret_cast<held_fn>(GetProcAddress(m_hLibrary, "trevik_held_messages")) : nullptr;
  if (!held) return {};
  // The first call only measures and passes 0 for `clear`; the second fetches the text and passes
  // 1. Clearing on the first would lose the messages before they were read.
  const int length = held(nullptr, 0, min_level, 0);
  std::string text(size_t(std::max(length, 0)) + 1, '\0');
  held(text.data(), int(text.size()), min_level, 1);
  text.resize(std::strlen(text.c_str()));
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return plat_utf8_to_utf16(text);
}
