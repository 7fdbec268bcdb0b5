#pragma once
// CParameters: the loaded model's name lists, filled from the engine once
// per model load and then answered from memory: the constants and game
// variables a control may set, the value-carrying variables a graph or table
// may show, and the elements of every subscript range. Requests arrive as
// CommandProc code 103 with a minor code.
#include <cstdint>
#include <map>

#include "platform/framework/afx.h"

class CTrevikDll;

struct tagSUBSCRIPT {
  CString strRange;
  CString strElement;
};

class CParameters {
 public:
  // Keys of the subscript records start here; they are 32-bit, so a model
  // with any number of elements keeps them all.
  static constexpr uint32_t FIRST_KEY = 33000;

  CParameters() = default;
  virtual ~CParameters() = default;

  void Clear();
  // Empties the lists and refills them from `engine` (empty when unbound).
  void Reload(CTrevikDll* engine);
  // Minor codes 0 to 14; another raises the core's exception.
  int Query(int minor, void* data);

  // The name with its subscript ranges when the engine gives exactly one
  // entry of them that differs from it; else the name itself.
  CString FullName(const CString& name);
  const CStringArray& Constants() const { return m_constants; }
  const CStringArray& Variables() const { return m_variables; }
  const std::map<uint32_t, tagSUBSCRIPT>& Subscripts() const { return m_subscripts; }

 private:
  int NameList(int selector, CStringArray& out);
  int Attribute(const CString& name, int attribute, CStringArray& out);
  static bool Contains(const CStringArray& list, const CString& name);

  CTrevikDll* m_engine = nullptr;
  CStringArray m_constants;
  CStringArray m_variables;
  std::map<uint32_t, tagSUBSCRIPT> m_subscripts;
};

// The process-wide parameter lists, emptied on every call.
CParameters* GetParameters();
