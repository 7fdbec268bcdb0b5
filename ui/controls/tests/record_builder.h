#pragma once
// Control records for the tests: storing and loading one control through
// the class archive, its XML description, golden texts, and the base parts
// of records as writers of older version pairs wrote them (built by hand,
// field by field, so that a reader's thresholds are checked against the
// layouts rather than against our own writer).
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/delvo_utilities.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/controls_array.h"
#include "ui/controls/tests/control_fixture.h"

namespace {

inline std::string golden_path(const char* relative) { return std::string(DELVO_SOURCE_ROOT) + "/" + relative; }

inline LOGFONTW MakeFont(const char16_t* face, int height, int weight) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = 1;
  lf.lfQuality = 2;
  for (int i = 0; face[i] && i < 31; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

inline std::vector<BYTE> Store(CObject* object) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(object);
    ar.Close();
  }
  const ULONGLONG size = file.GetLength();
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(size));
  return bytes;
}

inline CObject* Load(std::vector<BYTE>& bytes) {
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  return ar.ReadObject(RUNTIME_CLASS(CControl));
}

inline std::string Xml(CControl& control) {
  std::ostringstream out;
  control.WriteXml(out);
  return out.str();
}

// --- records written by hand at older version pairs

// The base record as a writer of (version, build) wrote it.
struct old_record {
  int version;
  int build;
  CMemFile file;
  CArchive ar{&file, CArchive::store};

  old_record(int v, int b) : version(v), build(b) {}
  bool at(int b) const { return version >= 51 && b <= build; }

  void Base(const char* class_name) {
    // The object header of a new class, as the archive writes it.
    const CRuntimeClass* cls = CRuntimeClass::FromName(class_name);
    ar.WriteClass(cls);
    ar << static_cast<DWORD>(version);
    if (version <= 19) return;
    ar << static_cast<DWORD>(build) << 733 << 1 << static_cast<DWORD>(0x50010000) << static_cast<DWORD>(0);
    if (version > 22 || (version == 22 && build != 0)) ar << 1;  // caption flag
    if (at(293)) ar << 0 << 0;
    if (version > 21 || (version == 21 && build > 2)) {
      ar << CString(u"H");
    } else {
      ar << 37;
    }
    ar << CString(u"script") << CString(u"tip") << CString(u"caption");
    ar << 1 << 2 << 3 << 4;
    if (version > 51 || (version == 51 && build >= 100)) ar << 9;
    if (version > 51 || (version == 51 && build >= 116)) ar << 3.0f << 2 << 1 << 777 << 0;
    if (version > 51 || (version == 51 && build >= 135)) ar << 0;
    if (at(202)) ar << 1;
    if (at(203)) ar << 1;
    if (at(291)) ar << 1;
    if (at(311)) ar << 5 << 1;
    if (at(332)) Reserved();
  }
  // Seven lists; the float list holds two values a newer writer kept.
  void Reserved() {
    ar << 0 << 0 << 0 << 2 << 1.5f << 2.5f << 0 << 0 << 0;
  }
  void Fill() {
    if (version <= 19) return;
    ar << static_cast<DWORD>(0x111111) << 0;
    if (at(201)) ar << static_cast<DWORD>(0x222222) << 1 << static_cast<DWORD>(0x333333) << 0;
    if (at(332)) Reserved();
  }
  void Font(bool slider) {
    if (version <= 19) return;
    if (slider && (version <= 50 || build <= 348)) return;
    WriteLogFont(ar, MakeFont(u"Normal", -11, 400));
    ar << static_cast<DWORD>(0xAA);
    if (at(201)) {
      WriteLogFont(ar, MakeFont(u"Focus", -12, 700));
      ar << static_cast<DWORD>(0xBB);
      WriteLogFont(ar, MakeFont(u"Clicked", -13, 400));
      ar << static_cast<DWORD>(0xCC);
    }
    if (at(332)) Reserved();
  }
  // The button's old form, with one command.
  void ButtonOld(int type) {
    if (version > 21 || (version == 21 && build > 3)) ar << 1 << static_cast<DWORD>(0x00123456);
    if (version >= 23) ar << 0;
    ar << 0 << 1 << 4 << CString(u"cmd") << type;
    if (version >= 50) ar << CString(u"hover.wav");
    if (at(204)) {
      ar << CString(u"click.wav") << static_cast<DWORD>(0xFF000000) << 0 << 0;
      ar << CString(u"a") << CString(u"b") << CString(u"c") << CString(u"d") << CString(u"e") << CString(u"f");
      ar << 0 << 0 << 0 << 3 << 1 << 0 << 20 << static_cast<DWORD>(0) << static_cast<DWORD>(0);
    }
    if (at(296)) ar << 1 << 2;
    if (at(332)) Reserved();
  }
  void ButtonLook(int show_failure) {
    PROP_COMMANDBTN look;
    look.bShowFailureMessage = show_failure;
    look.commands.Add({0, u"x", 7});
    CCommandBtn::SerializeLook(look, ar, version, build);
  }
  std::vector<BYTE> Bytes() {
    ar.Close();
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
  }
};

// The XML description of `control` compared with the golden text file
// `relative` (from the source root); DELVO_UPDATE_GOLDENS rewrites it.
inline ::testing::AssertionResult MatchesXmlGolden(CControl& control, const char* relative) {
  const std::string xml = Xml(control);
  const std::string path = golden_path(relative);
  if (std::getenv("DELVO_UPDATE_GOLDENS")) std::ofstream(path, std::ios::binary) << xml;
  std::ifstream in(path, std::ios::binary);
  if (!in.good()) return ::testing::AssertionFailure() << "no golden " << path;
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (xml == golden) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "XML differs from " << path << ":\n" << xml;
}

// Loads one control from hand-made bytes; null when the archive refused it
// (the exception is swallowed: `thrown` tells).
inline std::unique_ptr<CControl> LoadControl(std::vector<BYTE> bytes, bool* thrown = nullptr) {
  if (thrown) *thrown = false;
  try {
    std::unique_ptr<CObject> object(Load(bytes));
    return std::unique_ptr<CControl>(dynamic_cast<CControl*>(object.release()));
  } catch (const CArchiveException&) {
    if (thrown) *thrown = true;
  }
  return nullptr;
}

// Ends a hand-made record with a word that stands for what follows it in
// the file, loads the record, and checks that the reader stopped right
// before that word (it read no more and no less than the record).
template <class T>
std::unique_ptr<T> LoadEndingRecord(old_record& r) {
  r.ar << 0x5A5A5A5A;
  std::vector<BYTE> bytes = r.Bytes();
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CControl)));
  int next = 0;
  ar >> next;
  EXPECT_EQ(next, 0x5A5A5A5A) << "the record of " << r.version << "/" << r.build << " did not end where it should";
  return std::unique_ptr<T>(dynamic_cast<T*>(object.release()));
}

// A screen's control list holding `control` alone, as the screen file
// stores it (the list takes the control and deletes it).
inline std::vector<BYTE> ListBytes(CControl* control) {
  CControlsArray list;
  list.Add(control);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    list.Serialize(ar);
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// TRUE when a screen reading `bytes` as its control list raises the
// archive's exception and keeps no control.
inline bool ListLoadFails(std::vector<BYTE> bytes) {
  CScreenDoc doc;
  CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&in, CArchive::load);
  bool thrown = false;
  try {
    doc.SerializeControls(ar);
  } catch (const CArchiveException&) {
    thrown = true;
  }
  return thrown && doc.Controls().IsEmpty();
}

// Every cut of a stored list short of its end is refused whole.
inline ::testing::AssertionResult EveryTruncationFails(const std::vector<BYTE>& whole) {
  for (size_t n = 0; n < whole.size(); ++n) {
    if (!ListLoadFails(std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<long>(n))))
      return ::testing::AssertionFailure() << "a list cut at " << n << " of " << whole.size() << " bytes loaded";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace
