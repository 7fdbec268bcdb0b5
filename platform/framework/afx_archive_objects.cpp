// CArchive: objects and classes. Classes and objects share one numbering
// from 1 in the order first written; 0 is the null object.
#include <cstring>

#include "platform/framework/afx_archive.h"

namespace {

constexpr WORD NULL_TAG = 0;
constexpr WORD NEW_CLASS_TAG = 0xFFFF;
constexpr WORD CLASS_TAG = 0x8000;
// Announces that the real tag follows in 32 bits. WriteTag's short form stops one below it: a
// class numbered 0x7FFF would otherwise be written as 0xFFFF, the mark of a new class.
constexpr WORD BIG_OBJECT_TAG = 0x7FFF;
constexpr DWORD BIG_CLASS_TAG = 0x80000000u;
// Keeps every number clear of the top bit, which marks a class in the 32-bit form.
constexpr DWORD MAX_MAP_COUNT = 0x3FFFFFFE;
// Longest class name accepted when reading.
constexpr WORD MAX_CLASS_NAME = 63;
// Objects read inside one another; deeper nesting is a damaged archive, not
// a reason to exhaust the stack.
constexpr int MAX_OBJECT_DEPTH = 1000;

}  // namespace

void CArchive::CheckMapCount() const {
  if (m_nMapCount >= MAX_MAP_COUNT) Throw(CArchiveException::badIndex);
}

// Object 5 is written as 0x0005 and class 5 as 0x8005. From 0x7FFF up, the escape word comes first
// and then 32 bits, so class 0x7FFF becomes 0x7FFF followed by 0x80007FFF.
void CArchive::WriteTag(DWORD index, bool is_class) {
  if (index < BIG_OBJECT_TAG) {
    *this << static_cast<WORD>(is_class ? (CLASS_TAG | index) : index);
  } else {
    *this << BIG_OBJECT_TAG << static_cast<DWORD>(is_class ? (BIG_CLASS_TAG | index) : index);
  }
}

void CArchive::WriteClass(const CRuntimeClass* cls) {
  if (IsLoading()) Throw(CArchiveException::readOnly);
  if (!cls || !cls->IsSerializable()) Throw(CArchiveException::badClass);
  const auto known = m_storeMap.find(cls);
  if (known != m_storeMap.end()) {
    WriteTag(known->second, true);
    return;
  }
  const size_t length = std::strlen(cls->m_lpszClassName);
  *this << NEW_CLASS_TAG << static_cast<WORD>(cls->m_wSchema) << static_cast<WORD>(length);
  Write(cls->m_lpszClassName, static_cast<UINT>(length));
  CheckMapCount();
  m_storeMap[cls] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* object) {
  if (IsLoading()) Throw(CArchiveException::readOnly);
  if (!object) {
    *this << NULL_TAG;
    return;
  }
  const auto known = m_storeMap.find(object);
  if (known != m_storeMap.end()) {
    WriteTag(known->second, false);
    return;
  }
  // The class takes its number before the object, just as ReadObject assigns them. In a fresh
  // archive the first object's class is 1, the object is 2, and whatever its Serialize writes
  // starts at 3.
  WriteClass(object->GetRuntimeClass());
  CheckMapCount();
  // Numbered before Serialize runs, so an object that points back to itself is written as a
  // reference instead of recursing forever. The key is the address, so written objects must stay
  // alive until storing ends, or a new object at the same address would pass for the old one.
  m_storeMap[object] = m_nMapCount++;
  const_cast<CObject*>(object)->Serialize(*this);
}

// Gives an object that was not written through WriteObject a number, so that later pointers to it
// can be stored as references. Writer and reader must call it at the same point of the stream,
// because every later number depends on it.
void CArchive::MapObject(const CObject* object) {
  CheckMapCount();
  if (IsStoring()) {
    if (object && !m_storeMap.count(object)) m_storeMap[object] = m_nMapCount++;
  } else {
    m_loadArray.push_back({object ? load_entry::Object : load_entry::Null, object});
    ++m_nMapCount;
  }
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, UINT* schema, DWORD* object_tag) {
  if (IsStoring()) Throw(CArchiveException::writeOnly);
  WORD tag = 0;
  *this >> tag;
  DWORD ob_tag = 0;
  if (tag == BIG_OBJECT_TAG)
    *this >> ob_tag;
  else
    ob_tag = (static_cast<DWORD>(tag & CLASS_TAG) << 16) | (tag & ~CLASS_TAG);

  if (!(ob_tag & BIG_CLASS_TAG)) {  // an object reference, not a class
    // A caller that passes no object_tag can take only a class, so a reference is an error for it.
    if (!object_tag) Throw(CArchiveException::badIndex);
    *object_tag = ob_tag;
    return nullptr;
  }

  const CRuntimeClass* cls = nullptr;
  UINT loaded_schema = 0;
  if (tag == NEW_CLASS_TAG) {
    WORD stored_schema = 0, length = 0;
    *this >> stored_schema >> length;
    CheckRemaining(length);
    if (length > MAX_CLASS_NAME) Throw(CArchiveException::badClass);
    char name[MAX_CLASS_NAME + 1] = {};
    GetRaw(name, length);
    // A zero inside the stored name would make the lookup see a shorter name than the archive
    // holds.
    if (std::memchr(name, 0, length)) Throw(CArchiveException::badClass);
    cls = CRuntimeClass::FromName(name);
    if (!cls || !cls->IsSerializable()) Throw(CArchiveException::badClass);
    loaded_schema = stored_schema;
    if ((cls->m_wSchema & ~VERSIONABLE_SCHEMA) != stored_schema) {
      if (!(cls->m_wSchema & VERSIONABLE_SCHEMA)) Throw(CArchiveException::badSchema);
      // Remembered because later references to this class carry only its number. Without this
      // entry they would report the schema of the running program instead of the stored one.
      m_schemaMap[cls] = stored_schema;
    }
    CheckMapCount();
    m_loadArray.push_back({load_entry::Class, cls});
    ++m_nMapCount;
  } else {
    const DWORD index = ob_tag & ~BIG_CLASS_TAG;
    if (index == 0 || index >= m_loadArray.size() || m_loadArray[index].kind != load_entry::Class)
      Throw(CArchiveException::badIndex);
    cls = static_cast<const CRuntimeClass*>(m_loadArray[index].p);
    const auto versioned = m_schemaMap.find(cls);
    loaded_schema = versioned != m_schemaMap.end() ? versioned->second : (cls->m_wSchema & ~VERSIONABLE_SCHEMA);
  }
  if (requested && !cls->IsDerivedFrom(requested)) Throw(CArchiveException::badClass);
  if (schema)
    *schema = loaded_schema;
  else
    m_nObjectSchema = loaded_schema;
  return cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested) {
  UINT schema = 0;
  DWORD ob_tag = 0;
  const CRuntimeClass* cls = ReadClass(requested, &schema, &ob_tag);
  if (!cls) {  // null or an object read before
    // The null tag is looked up like any reference, so slot 0 must hold a Null entry for it to
    // give a null object.
    if (ob_tag >= m_loadArray.size()) Throw(CArchiveException::badIndex);
    const load_entry& e = m_loadArray[ob_tag];
    if (e.kind == load_entry::Null) return nullptr;
    if (e.kind != load_entry::Object) Throw(CArchiveException::badIndex);
    CObject* object = const_cast<CObject*>(static_cast<const CObject*>(e.p));
    if (requested && !object->IsKindOf(requested)) Throw(CArchiveException::badClass);
    return object;
  }
  if (m_depth >= MAX_OBJECT_DEPTH) Throw(CArchiveException::genericException);
  CheckMapCount();
  CObject* object = cls->CreateObject();
  if (!object) Throw(CArchiveException::badClass);
  // Kept as an index, since objects read inside this one append to the array and may move its
  // entries.
  const size_t slot = m_loadArray.size();
  // Entered before Serialize, so that references from inside the object, even to itself, find it.
  // They may see it only partly loaded.
  m_loadArray.push_back({load_entry::Object, object});
  ++m_nMapCount;
  const UINT saved_schema = m_nObjectSchema;
  m_nObjectSchema = schema;
  ++m_depth;
  try {
    object->Serialize(*this);
  } catch (...) {
    // Nobody holds the half-read object yet: delete it, and make later
    // references to it fail instead of reaching freed memory.
    --m_depth;
    m_loadArray[slot] = {load_entry::Dead, nullptr};
    delete object;
    throw;
  }
  --m_depth;
  // Gives the enclosing object its own schema back, so it can still ask for it after reading a
  // nested object.
  m_nObjectSchema = saved_schema;
  return object;
}

UINT CArchive::GetObjectSchema() {
  const UINT schema = m_nObjectSchema;
  m_nObjectSchema = static_cast<UINT>(-1);
  return schema;
}
