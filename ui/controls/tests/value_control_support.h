#pragma once
// Helpers of the value controls' tests: stores and loads a control through
// the archive, compares a description with its golden file, and asks a
// control's verbs and queries as a script does.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ui/controls/tests/control_fixture.h"

namespace value_tests {

inline std::vector<BYTE> StoreObject(CObject* object) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(object);
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

template <class T>
std::unique_ptr<T> LoadObject(std::vector<BYTE> bytes) {
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  return std::unique_ptr<T>(dynamic_cast<T*>(ar.ReadObject(RUNTIME_CLASS(CControl))));
}

// True when loading `bytes` as a screen's control list raises the archive
// exception and leaves the list empty.
bool LoadFailsCleanly(std::vector<BYTE> bytes);

// The XML description, compared with ui/controls/tests/golden/<name>.xml
// (DELVO_UPDATE_GOLDENS writes it instead).
void ExpectXmlGolden(CControl& control, const char* name);

// A verb with up to two arguments, as a script sets it: the answer.
int Verb(CControl& control, const char16_t* verb, const char16_t* arg = u"", const char16_t* arg2 = nullptr);
// A query: the answer, the number and the text it gave.
struct query_answer {
  BOOL result = 0;
  float number = -999.0f;
  CString text = u"(unset)";
};
query_answer Query(CControl& control, const char16_t* name);

// The bytes of the control list holding one stored control, for damaging.
std::vector<BYTE> StoredListBytes(CControl* control);

}  // namespace value_tests
