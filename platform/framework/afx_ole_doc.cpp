// The container document (see afx_ole_doc.h).
#include "platform/framework/afx_ole_doc.h"

#include <algorithm>

#include "platform/framework/afx_archive.h"
#include "platform/framework/afx_file.h"

// Keeps a list of items beside a compound file and loads and saves the two together. Opening from
// a path or from memory ends in LoadFromFile, which swaps the new file in and runs Serialize over
// its Contents stream; both ways of saving go through WriteContents first. AddItem and RemoveItem
// keep the list and each item's back pointer in step, and an item's destructor takes it off the
// list. A load that fails leaves a new, empty document.
IMPLEMENT_DYNCREATE(COleDocument, CDocument)

namespace {

constexpr char16_t CONTENTS[] = u"Contents";

// A position is the index plus one: item 0 gives 1, and null stays free to mean the end.
POSITION position_of(size_t index) { return reinterpret_cast<POSITION>(index + 1); }
size_t index_of(POSITION pos) { return reinterpret_cast<size_t>(pos) - 1; }

}  // namespace

COleDocument::COleDocument() : m_file(compound_file::create("")) {}

COleDocument::~COleDocument() { DeleteContents(); }

POSITION COleDocument::GetStartPosition() const { return m_items.empty() ? nullptr : position_of(0); }

COleClientItem* COleDocument::GetNextItem(POSITION& pos) const {
  const size_t i = index_of(pos);
  // For a null position index_of has wrapped round to the largest size_t, so the test must come
  // before any use of i. An index past the end of a list that has since shrunk is refused too.
  if (!pos || i >= m_items.size()) throw CInvalidArgException();
  pos = i + 1 < m_items.size() ? position_of(i + 1) : nullptr;
  return m_items[i];
}

void COleDocument::AddItem(COleClientItem* item) {
  if (!item || item->m_pDocument == this) return;
  // An item sits in one list at a time; otherwise its old document would keep the pointer and
  // delete the item as well.
  if (item->m_pDocument) item->m_pDocument->RemoveItem(item);
  m_items.push_back(item);
  item->m_pDocument = this;
}

void COleDocument::RemoveItem(COleClientItem* item) {
  if (!item || item->m_pDocument != this) return;
  m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
  item->m_pDocument = nullptr;
}

BOOL COleDocument::HasBlankItems() const {
  return std::any_of(m_items.begin(), m_items.end(), [](const COleClientItem* i) { return i->IsBlank(); });
}

void COleDocument::DeleteContents() {
  while (!m_items.empty()) delete m_items.back();  // each leaves the list as it goes
}

compound_storage COleDocument::GetRootStorage() { return m_file.valid() ? m_file.root() : compound_storage(); }

BOOL COleDocument::OnNewDocument() {
  DeleteContents();
  m_file = compound_file::create("");
  m_dwNextItemNumber = 1;
  m_strPathName.Empty();
  m_bModified = FALSE;
  return TRUE;
}

BOOL COleDocument::LoadFromFile(compound_file file) {
  DeleteContents();
  // The new file has to be in place before Serialize, because an item reaches its storage through
  // GetRootStorage.
  m_file = std::move(file);
  m_dwNextItemNumber = 1;
  compound_stream contents;
  if (m_file.root().open_stream(CONTENTS, contents) != compound_result::ok) {
    OnNewDocument();
    return FALSE;
  }
  std::vector<BYTE> bytes = contents.bytes();
  try {
    CMemFile memory(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&memory, CArchive::load);
    ar.m_strFileName = m_strPathName;
    Serialize(ar);
    ar.Close();
  } catch (const CException&) {
    // Items read before the failure are already in the list; OnNewDocument deletes them and
    // replaces the file.
    OnNewDocument();
    return FALSE;
  }
  m_bModified = FALSE;
  return TRUE;
}

BOOL COleDocument::OnOpenDocument(const char16_t* path) {
  compound_file file;
  if (!path || compound_file::open(CString(path).ToUtf8(), true, file) != compound_result::ok) {
    OnNewDocument();
    return FALSE;
  }
  // Set before loading so that the archive, and an exception thrown by Serialize, carry the path.
  // It is set again afterwards because the virtual calls in between may change it.
  m_strPathName = path;
  if (!LoadFromFile(std::move(file))) return FALSE;
  m_strPathName = path;
  return TRUE;
}

BOOL COleDocument::LoadFromMemory(const void* data, size_t size) {
  compound_file file;
  if (!data || compound_file::open_memory(data, size, file) != compound_result::ok) {
    OnNewDocument();
    return FALSE;
  }
  m_strPathName.Empty();
  return LoadFromFile(std::move(file));
}

BOOL COleDocument::WriteContents() {
  if (!m_file.valid()) m_file = compound_file::create("");
  try {
    // The record goes to memory first: when Serialize throws, the Contents stream has not been
    // touched. The inner block ends the archive before the buffer is read.
    CMemFile memory;
    {
      CArchive ar(&memory, CArchive::store);
      ar.m_strFileName = m_strPathName;
      Serialize(ar);
      ar.Close();
    }
    compound_stream contents;
    if (m_file.root().create_stream(CONTENTS, contents, true) != compound_result::ok) return FALSE;
    return contents.write(memory.GetBuffer(), static_cast<size_t>(memory.GetLength())) == compound_result::ok;
  } catch (const CException&) {
    return FALSE;
  }
}

BOOL COleDocument::OnSaveDocument(const char16_t* path) {
  if (!path || !WriteContents()) return FALSE;
  const std::string target = CString(path).ToUtf8();
  // Saving in place needs a writable file whose path equals the target exactly; another spelling
  // of the same path goes to save_as.
  const compound_result r =
      (!m_file.read_only() && m_file.path() == target) ? m_file.save() : m_file.save_as(target);
  if (r != compound_result::ok) return FALSE;
  m_strPathName = path;
  m_bModified = FALSE;
  return TRUE;
}

// Unlike OnSaveDocument, this leaves the path and the modified flag as they were.
BOOL COleDocument::SaveToMemory(std::vector<uint8_t>& out) {
  return WriteContents() && m_file.save_to_memory(out) == compound_result::ok;
}

void COleDocument::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(m_items.size());
    for (const COleClientItem* item : m_items) ar.WriteObject(item);
    return;
  }
  const DWORD_PTR count = ar.ReadCount();
  ar.CheckRemaining(count, 2);  // every object takes at least its tag
  for (DWORD_PTR i = 0; i < count; ++i) {
    COleClientItem* item = static_cast<COleClientItem*>(ar.ReadObject(RUNTIME_CLASS(COleClientItem)));
    // A null object is skipped, so the list may end up shorter than the stored count.
    if (!item) continue;
    // One storage per item: a number used twice, or one item listed twice,
    // would let deleting one item take another's object with it.
    const bool twice = std::any_of(m_items.begin(), m_items.end(), [item](const COleClientItem* other) {
      return other == item || (!item->IsBlank() && other->GetItemNumber() == item->GetItemNumber());
    });
    if (twice) {
      // A new item with a used number is in no list, so it must be deleted here. An item listed
      // twice already belongs to this document, which deletes it later.
      if (item->m_pDocument != this) delete item;
      throw CArchiveException(CArchiveException::genericException, ar.m_strFileName);
    }
    AddItem(item);
    // Keeps the next number above those loaded: starting from 1, items 3 and then 1 give 4 and
    // still 4.
    m_dwNextItemNumber = std::max(m_dwNextItemNumber, item->GetItemNumber() + 1);
  }
}
