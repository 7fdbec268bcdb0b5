/*
 * Edits, copies and stores the entries of a list control, held as two arrays of owned pointers in
 * which an entry and its font share an index. Each change therefore touches both arrays. Loading
 * fills a temporary record and hands it over only after all reads have succeeded. In the older
 * form, entries come first with default fonts, and ReadListFonts can then overwrite those fonts in
 * place.
 */
#include "common/value_control_records.h"

#include "common/delvo_utilities.h"
#include "common/list_record_io.h"
#include "platform/win32/metrics.h"

PROP_LIST& PROP_LIST::operator=(const PROP_LIST& o) {
  // Without this test, assigning a record to itself would delete the entries about to be copied.
  if (this == &o) return *this;
  ClearItems();
  for (INT_PTR i = 0; i < o.arrItems.GetSize(); ++i) {
    arrItems.Add(new UDPARAM(*o.arrItems[i]));
    // An entry whose font is missing in the source gets a default one, so the copy's arrays have
    // equal length.
    arrFonts.Add(new PROP_FONT(i < o.arrFonts.GetSize() ? *o.arrFonts[i] : PROP_FONT{}));
  }
  bSelectToolVar = o.bSelectToolVar;
  strListText = o.strListText;
  bAllCombinations = o.bAllCombinations;
  bReadOnly = o.bReadOnly;
  strParameter = o.strParameter;
  strGameParameter = o.strGameParameter;
  nModelViewId = o.nModelViewId;
  bSelectView = o.bSelectView;
  bSelectSubscript = o.bSelectSubscript;
  strSubscript = o.strSubscript;
  return *this;
}

void PROP_LIST::ClearItems() {
  for (INT_PTR i = 0; i < arrItems.GetSize(); ++i) delete arrItems[i];
  for (INT_PTR i = 0; i < arrFonts.GetSize(); ++i) delete arrFonts[i];
  arrItems.RemoveAll();
  arrFonts.RemoveAll();
}

void PROP_LIST::AddItem(float value, const CString& name, PROP_FONT* font) {
  auto* item = new UDPARAM;
  item->fValue = value;
  item->strName = name;
  arrItems.Add(item);
  // The list now owns `font` and deletes it later, so it must come from new and belong to no other
  // list.
  arrFonts.Add(font ? font : new PROP_FONT);
}

void PROP_LIST::RemoveItem(INT_PTR index) {
  if (index < 0 || index >= arrItems.GetSize()) return;
  delete arrItems[index];
  arrItems.RemoveAt(index);
  if (index < arrFonts.GetSize()) {
    delete arrFonts[index];
    arrFonts.RemoveAt(index);
  }
}

bool PROP_LIST::MoveItem(INT_PTR from, INT_PTR to) {
  const INT_PTR n = arrItems.GetSize();
  if (from < 0 || from >= n || to < 0 || to >= n) return false;
  UDPARAM* item = arrItems[from];
  PROP_FONT* font = from < arrFonts.GetSize() ? arrFonts[from] : new PROP_FONT;
  arrItems.RemoveAt(from);
  if (from < arrFonts.GetSize()) arrFonts.RemoveAt(from);
  // `to` is the final index, and the list is one shorter by now. With entries A B C, moving 0 to 2
  // finds two left and appends, giving B C A; moving 0 to 1 inserts, giving B A C.
  if (to >= arrItems.GetSize()) {
    arrItems.Add(item);
    arrFonts.Add(font);
  } else {
    arrItems.InsertAt(to, item);
    arrFonts.InsertAt(to, font);
  }
  return true;
}

INT_PTR PROP_LIST::FindName(const CString& name) const {
  for (INT_PTR i = 0; i < arrItems.GetSize(); ++i)
    if (arrItems[i]->strName.CompareNoCase(name) == 0) return i;
  return -1;
}

// --- the stored forms

namespace {

void write_font(CArchive& ar, const PROP_FONT& f) {
  ar << static_cast<DWORD>(f.colour) << f.bDefaultFont;
  WriteLogFont(ar, f.lf);
}

void read_font(CArchive& ar, PROP_FONT& f) {
  DWORD colour = 0;
  ar >> colour >> f.bDefaultFont;
  f.colour = colour;
  ReadLogFont(ar, f.lf);
}

// An entry takes at least its string's length byte, a float and the
// font record's two words: a count past the data is refused first.
int read_count(CArchive& ar, ULONGLONG least_each) {
  int count = 0;
  ar >> count;
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  ar.CheckRemaining(static_cast<ULONGLONG>(count), least_each);
  return count;
}

}  // namespace

PROP_FONT DefaultListFont() {
  PROP_FONT f;
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(f.lf), &f.lf, 0);
  f.colour = 0;
  f.bDefaultFont = 1;
  return f;
}

void SerializeListRecord(PROP_LIST& r, CArchive& ar) {
  if (ar.IsStoring()) {
    ar << r.bSelectToolVar << r.strListText << r.bAllCombinations << r.bReadOnly << r.strParameter
       << r.strGameParameter << r.nModelViewId << r.bSelectView << r.bSelectSubscript << r.strSubscript;
    ar << static_cast<int>(r.arrItems.GetSize());
    for (INT_PTR i = 0; i < r.arrItems.GetSize(); ++i) {
      ar << r.arrItems[i]->strName << r.arrItems[i]->fValue;
      write_font(ar, i < r.arrFonts.GetSize() ? *r.arrFonts[i] : DefaultListFont());
    }
    // Eight zero integers close the record. The loader reads eight back, so the two loops must
    // stay equal or whatever follows is misread.
    for (int i = 0; i < 8; ++i) ar << 0;
    return;
  }
  // Everything is read into a fresh record first: a damaged record leaves
  // the control's own as it was.
  PROP_LIST in;
  ar >> in.bSelectToolVar >> in.strListText >> in.bAllCombinations >> in.bReadOnly >> in.strParameter >>
      in.strGameParameter >> in.nModelViewId >> in.bSelectView >> in.bSelectSubscript >> in.strSubscript;
  const int count = read_count(ar, 1 + 4 + 8);
  for (int i = 0; i < count; ++i) {
    CString name;
    float value = 0;
    ar >> name >> value;
    auto* font = new PROP_FONT;
    // Until AddItem takes it, nothing owns the font, so it is deleted here if the archive throws.
    try {
      read_font(ar, *font);
    } catch (...) {
      delete font;
      throw;
    }
    in.AddItem(value, name, font);
  }
  for (int i = 0; i < 8; ++i) {
    int reserved = 0;
    ar >> reserved;
  }
  // This is a deep copy; `in` then frees its own entries.
  r = in;
}

// Reads whatever the archive's direction, so call it only when loading.
void SerializeListEntriesOld(PROP_LIST& r, CArchive& ar, int* count_out) {
  const int count = read_count(ar, 1 + 4);
  PROP_LIST in;
  for (int i = 0; i < count; ++i) {
    CString name;
    float value = 0;
    ar >> name >> value;
    in.AddItem(value, name, new PROP_FONT(DefaultListFont()));
  }
  // The entries move over whole: `in` gives up its pointers.
  r.ClearItems();
  r.arrItems.Copy(in.arrItems);
  r.arrFonts.Copy(in.arrFonts);
  // Emptied without deleting: otherwise the destructor of `in` would free entries that `r` now
  // owns.
  in.arrItems.RemoveAll();
  in.arrFonts.RemoveAll();
  *count_out = count;
}

void ReadListFonts(PROP_LIST& r, CArchive& ar) {
  // The data holds no count of its own: one font is read per entry already in `r`, so the entries
  // must be loaded first.
  for (INT_PTR i = 0; i < r.arrFonts.GetSize(); ++i) read_font(ar, *r.arrFonts[i]);
}

void SerializeFontRecord(PROP_FONT& f, CArchive& ar) {
  if (ar.IsStoring()) {
    write_font(ar, f);
  } else {
    read_font(ar, f);
  }
}
