#pragma once
// The function table of the line language: it reads ".qst" files into
// functions and globals and runs a function by name. Embedded in the script
// manager; the built-ins reach the host and their open files through it.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/script_control/script_stop.h"
#include "script/language/script_function.h"
#include "script/script_manager.h"

class CWnd;
class CDDEExcelManager;

// The text of a script file's bytes: the byte-order mark chooses UTF-8,
// UTF-16LE or UTF-16BE; without one the text is ANSI (code page 1252). One
// decoder for files on disk and in packages, for every script language.
CString DecodeScriptText(const std::string& bytes);

// A file the file built-ins opened; its number is its index.
struct script_open_file {
  FILE* file = nullptr;
  int mode = 0;  // 1 read, 2 write, 3 append, 0 closed
};

class CDelvoScriptFunctionManager : public CObject {
 public:
  CDelvoScriptFunctionManager();
  ~CDelvoScriptFunctionManager() override;
  CDelvoScriptFunctionManager(const CDelvoScriptFunctionManager&) = delete;
  CDelvoScriptFunctionManager& operator=(const CDelvoScriptFunctionManager&) = delete;

  int LoadScriptFile(const CString& path);
  int ParseLine(CString& line, CDelvoScriptFunction*& current);
  int DeclareGlobal(const CString& line);
  int RunFunctionByName(const CString& name, const CString& args, CString& result, intptr_t context);
  int RunCall(const CString& call, intptr_t context);
  // The same with the arguments as separate texts, so that a value that
  // holds a comma or a quote arrives whole.
  int RunFunctionWithArguments(const CString& name, const CStringArray& args, CString& result);
  int GetFunctionCount() const { return int(m_functions.size()); }
  CString GetFunctionHeader(int index) const;
  // The function at `index` in load order; null outside the list.
  const CDelvoScriptFunction* GetFunction(int index) const {
    return index >= 0 && index < GetFunctionCount() ? m_functions[size_t(index)].get() : nullptr;
  }
  void SetScriptCallback(script_callback_fn callback) { m_callback = callback; }
  script_callback_fn GetScriptCallback() const { return m_callback; }
  void SetContext(intptr_t context) { m_context = context; }
  intptr_t GetContext() const { return m_context; }
  int ResetTable();
  // Deletes the retired functions, or, while a function runs, as soon as
  // the outermost run has ended.
  void DeleteRetiredFunctions();
  int SetGlobal(const CString& name, const CString& value);
  int ResolveGlobal(CString& text);
  int GetGlobalType(const CString& name);
  int FindGlobal(const CString& name) const { return m_globals.Find(name); }

  // Delvo's request function (the manager hands it over); -1 without one.
  void SetCommandProc(script_command_proc proc) { m_commandProc = proc; }
  int CallCommandProc(int code, intptr_t sub_code, void* data);

  // A packaged project's files come from its package: `reader` fills the
  // bytes of a path inside it (false: no such file). Null: files on disk.
  using archive_reader = std::function<bool(const CString& path, std::string& bytes)>;
  void SetArchiveReader(archive_reader reader) { m_archiveReader = std::move(reader); }

  // Bounds that keep a faulty script from running without end: how deeply
  // functions may call each other, and how many lines one call from outside
  // may execute. A script that passes either is stopped with a message.
  void SetLimits(int call_depth, long long lines) {
    m_maxDepth = call_depth;
    m_maxLines = lines;
  }
  // Milliseconds one call from outside may take, its sleeps and waits
  // included (0: no limit); Esc and the host's stop end it too.
  void SetTimeLimit(uint64_t ms) { m_timeLimit = ms; }
  // Counts one executed line (or one pass of a loop); false once the run
  // must stop.
  bool CountLine();
  // Blocks ("if", "for") and calls nest together on the machine's stack:
  // their total depth is bounded. False (the run halted) past the bound.
  bool EnterBlock();
  void LeaveBlock() { --m_blocks; }
  // Sleeps or waits for a program within the run's bounds; false (the run
  // halted) when a stop came first.
  bool Sleep(uint64_t ms);
  bool WaitFor(HANDLE process);
  // Longest text a value may hold: past it the run halts (as JScript's
  // engine fails past its heap).
  static constexpr int kMaxTextLength = 16 << 20;
  void CheckTextLength(const CString& text);
  // True while a stop is unwinding the running functions.
  bool Halted() const { return m_halted; }
  void Halt(const char16_t* message);
  int RunningDepth() const { return m_depth; }

  // Shows a modal box owned by the application's main window.
  int MessageBox(const CString& text, const CString& caption, UINT style);
  // The language's OK message boxes.
  void ShowError(const CString& text);

  // State of the built-ins.
  std::vector<script_open_file>& OpenFiles() { return m_files; }
  // The spreadsheet link: its conversations live as long as the table.
  CDDEExcelManager& ExcelLink();
  void CloseAllFiles();
  CWnd* m_pPleaseWait = nullptr;
  int m_nPleaseWaitShown = 0;

 private:
  int load_lines(const CString& path, const std::string& bytes);
  bool read_file(const CString& path, std::string& bytes, std::string& identity);

  intptr_t m_context = 0;
  script_callback_fn m_callback = nullptr;
  script_command_proc m_commandProc = nullptr;
  std::vector<std::unique_ptr<CDelvoScriptFunction>> m_functions;
  std::vector<std::unique_ptr<CDelvoScriptFunction>> m_retired;
  script_variables m_globals;
  std::vector<script_open_file> m_files;
  std::unique_ptr<CDDEExcelManager> m_pExcel;
  archive_reader m_archiveReader;
  std::vector<std::string> m_loading;  // files being read (an include chain)
  int m_depth = 0;
  int m_maxDepth = 200;
  long long m_lines = 0;
  long long m_maxLines = 50'000'000;
  int m_blocks = 0;
  uint64_t m_timeLimit = kPlatScriptDefaultLimitMs;
  bool m_halted = false;
  bool stopped_by_watch();
};
