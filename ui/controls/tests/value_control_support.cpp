/*
 * Turns one test step into one call on a control or a screen. Bytes travel through a CMemFile and
 * a CArchive, XML through a string stream to its golden file, and verbs and queries through a
 * GENERALCONTAINER. The container carries the control's own ID and pointers to locals of the
 * helper, which are valid only during that call.
 */
#include "ui/controls/tests/value_control_support.h"

#include "ui/controls/controls_array.h"

namespace value_tests {

bool LoadFailsCleanly(std::vector<BYTE> bytes) {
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

void ExpectXmlGolden(CControl& control, const char* name) {
  std::ostringstream out;
  control.WriteXml(out);
  const std::string path = std::string(DELVO_SOURCE_ROOT) + "/ui/controls/tests/golden/" + name + ".xml";
  // The temporary stream closes at the end of this statement, so the comparison below reads back
  // the freshly written file.
  if (std::getenv("DELVO_UPDATE_GOLDENS")) std::ofstream(path, std::ios::binary) << out.str();
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(out.str(), golden);
}

int Verb(CControl& control, const char16_t* verb, const char16_t* arg, const char16_t* arg2) {
  CString v(verb), a(arg), b(arg2 ? arg2 : u"");
  GENERALCONTAINER c;
  c.nCode = control.nControlID;
  c.pData = &v;
  c.pName = &a;
  if (arg2) c.pList = &b;
  return control.SetControlProperty(&c);
}

query_answer Query(CControl& control, const char16_t* name) {
  query_answer q;
  CString n(name);
  GENERALCONTAINER c;
  c.nCode = control.nControlID;
  c.pData = &n;
  // The control writes straight into q, so the preset -999 and "(unset)" remain visible wherever
  // it gives no answer.
  c.pList = &q.number;
  c.pName = &q.text;
  q.result = control.GetControlProperty(&c);
  return q;
}

std::vector<BYTE> StoredListBytes(CControl* control) {
  CControlsArray list;
  list.Add(control);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    list.Serialize(ar);
    // The archive buffers its output, so it has to close before the file's length is taken.
    ar.Close();
  }
  list.RemoveAll();
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

}  // namespace value_tests
