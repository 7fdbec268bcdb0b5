// Fuzzing the archive reader: each input is read as a sequence of values
// that its own bytes choose (objects of the test hierarchy and of the stored
// collections, strings, counts, lines). Nothing may crash, read outside the
// input, or allocate by a damaged length or count. Leaks are not findings
// here: a collection whose loading fails is deleted without the objects it
// had already read, which it never owns.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/framework/afx.h"
#include "platform/framework/tests/shapes.h"

namespace {

// Every object reachable from `object` through the stored collections.
void collect(CObject* object, std::set<CObject*>& all) {
  if (!object || !all.insert(object).second) return;
  if (auto* a = DYNAMIC_DOWNCAST(CObArray, object))
    for (CObject* o : *a) collect(o, all);
  if (auto* l = DYNAMIC_DOWNCAST(CObList, object))
    for (POSITION p = l->GetHeadPosition(); p;) collect(l->GetNext(p), all);
  if (auto* m = DYNAMIC_DOWNCAST(CMapStringToOb, object))
    for (POSITION p = m->GetStartPosition(); p;) {
      CString key;
      CObject* value = nullptr;
      m->GetNextAssoc(p, key, value);
      collect(value, all);
    }
  if (auto* m = DYNAMIC_DOWNCAST(CMapWordToOb, object))
    for (POSITION p = m->GetStartPosition(); p;) {
      WORD key = 0;
      CObject* value = nullptr;
      m->GetNextAssoc(p, key, value);
      collect(value, all);
    }
  if (auto* s = DYNAMIC_DOWNCAST(CSquare, object)) collect(s->m_link, all);
}

void write_seed(const std::string& folder, const char* name, CMemFile& file) {
  const std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(file.GetBuffer(), 1, static_cast<size_t>(file.GetLength()), f);
  std::fclose(f);
}

// Seeds: the op byte before each value is the one the reader below expects.
void write_seeds(const std::string& folder) {
  CCircle circle;
  circle.m_radius = 1.5f;
  CSquare square;
  square.m_link = &circle;
  CObArray array;
  array.Add(&circle);
  array.Add(&square);
  array.Add(nullptr);
  CMapStringToOb map;
  map[u"one"] = &circle;
  {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << BYTE(0);
    ar.WriteObject(&array);
    ar << BYTE(0);
    ar.WriteObject(&map);
    ar << BYTE(0);
    ar.WriteObject(&square);
    ar.Close();
    write_seed(folder, "objects.arc", file);
  }
  {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << BYTE(1) << CString(u"short") << BYTE(1) << CString(std::u16string(300, u'x'));
    ar << BYTE(2);
    ar.WriteCount(0x12345);
    ar << BYTE(3);
    ar.WriteString(u"line\r\nnext\n");
    ar.Close();
    write_seed(folder, "values.arc", file);
  }
}

}  // namespace

extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("DELVO_FUZZ_SEEDS")) write_seeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> copy(data, data + size);
  CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
  std::vector<CObject*> read;
  {
    CArchive ar(&file, CArchive::load);
    try {
      for (int step = 0; step < 256 && ar.BytesRemaining() > 0; ++step) {
        BYTE op = 0;
        ar >> op;
        switch (op % 4) {
          case 0: read.push_back(ar.ReadObject(nullptr)); break;
          case 1: {
            CString s;
            ar >> s;
            break;
          }
          case 2: ar.ReadCount(); break;
          default: {
            CString line;
            ar.ReadString(line);
            break;
          }
        }
      }
    } catch (const CException&) {
    }
    ar.Abort();
  }
  std::set<CObject*> all;
  for (CObject* o : read) collect(o, all);
  for (CObject* o : all) delete o;
  return 0;
}
