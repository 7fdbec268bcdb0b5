#pragma once
// One function of the line language: its normalised lines, its parameters,
// its "dim" locals, its line position and its return value. A function has
// one set of these, shared by every call of it that is running.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/framework/afx.h"

class CDelvoScriptFunctionManager;

// Type codes of variables and return types; -1 is no variable.
enum DelvoScriptType : int {
  SCRIPT_NONE = 0,
  SCRIPT_INTEGER = 1,
  SCRIPT_FLOAT = 2,
  SCRIPT_BOOLEAN = 3,
  SCRIPT_DOUBLE = 4,
  SCRIPT_STRING = 5,
  SCRIPT_NO_VARIABLE = -1,
};

// Three parallel lists: names, type codes, value texts.
struct script_variables {
  CStringArray names;
  CArray<int, int> types;
  CStringArray values;
  int Find(const CString& name) const;
  void Add(const CString& name, int type, const CString& value);
  void RemoveAll();
  int GetSize() const { return int(names.GetSize()); }
};

// Thrown by a line that cannot go on (a missing block end, a missing
// argument): the run ends with its abort message, or with `message` when
// the line says what went wrong.
struct script_abort {
  const char16_t* message = nullptr;
};

class CDelvoScriptFunction : public CObject {
 public:
  explicit CDelvoScriptFunction(CDelvoScriptFunctionManager* owner) : m_pOwner(owner) {}

  // Loading.
  void AddLine(const CString& line);
  void SetHeader(const CString& line_as_read);
  CString GetHeader() const { return m_strHeader; }
  const CString& GetName() const { return m_strName; }
  int GetReturnType() const { return m_nReturnType; }
  int GetLineCount() const { return int(m_arrLines.GetSize()); }
  const CString& GetLine(int index) const { return m_arrLines[index]; }
  const script_variables& GetParameters() const { return m_params; }

  // Running (the statements).
  int Run(const CStringArray& args, CString& result, int& status);
  int ExecuteLine();
  void LoadCurrentLine();
  int SkipComment();
  int DoMsgBox();
  int DoExit();
  int DoIf();
  int DoFor();
  int DoReturn();
  int DoDim();
  int DoAssignment();
  int CheckArgumentCount(const CString& name, const CStringArray& args, int wanted);

  // Values and variables.
  int ResolveValue(CString& operand);
  int SetVariable(const CString& name, const CString& value);
  int SetVariableInt(const CString& name, int value);
  int SetVariableFloat(const CString& name, float value);
  int GetVariableType(const CString& name);
  void BindArguments(const CString& args);
  void BindArguments(const CStringArray& parts);
  int EvaluateBuiltinCall(CString& operand);
  // An operand as assignment, "call" and "return" evaluate it.
  CString EvaluateOperand(CString operand, bool strip_quotes);

  // The built-ins (one table, builtins/builtin_table.cpp). Mode 1: the
  // current line as a call statement; mode 0: `name(args)` in an expression.
  int ScriptBuiltinDispatch(int mode, const CString& name, const CString& args, CString* result);

  // The script callback through the table; 0 (nothing called) without one.
  intptr_t HostRequest(int type, int sub_code, intptr_t first, intptr_t second);
  intptr_t HostRequestFull(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7,
                           intptr_t a8, intptr_t a9, intptr_t a10);
  void HostNotify(int type, intptr_t first, intptr_t second);

  CDelvoScriptFunctionManager* GetOwner() const { return m_pOwner; }
  // Ends the function: the line index goes past the last line.
  void EndFunction() { m_nLineIndex = GetLineCount() + 1; }
  void NextLine() { ++m_nLineIndex; }
  int GetLineIndex() const { return m_nLineIndex; }
  const CString& GetCurrentLine() const { return m_strCurrentLine; }
  const CString& GetReturnValue() const { return m_strReturnValue; }

  // The parts of a block: index of the line that closes the block opened at
  // `line` (`open` prefix opens, `close` prefixes close); throws when none.
  int FindBlockEnd(int line, const char16_t* open, const char16_t* close1, const char16_t* close2) const;

 private:
  // Every block's closing line by its opening line, matched once per kind
  // of block (a deeply nested function would otherwise scan its lines once
  // for each block): -1 where a block has no end.
  mutable std::map<std::u16string, std::vector<int>> m_blockEnds;
  CString resolve_typed(const CString& value, int type) const;

  CString m_strName;
  CStringArray m_arrLines;
  int m_nLineIndex = 0;
  CString m_strCurrentLine;
  CString m_strReturnValue;
  int m_nReturnType = SCRIPT_NONE;
  script_variables m_params;
  script_variables m_locals;
  CDelvoScriptFunctionManager* m_pOwner;
  CString m_strHeader;
};

// A type word's code and the initial value of a parameter or "dim" local;
// false for a word that is none of the five.
bool ScriptTypeFromWord(const CString& word, int& type, CString& initial);
