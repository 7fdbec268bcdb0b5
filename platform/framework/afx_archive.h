#pragma once
// CArchive: the framework's binary stream of values and objects over a
// CFile, in the byte forms that screen files and the other stored records
// keep (little-endian; the forms of strings, objects and counts are in
// docs/platform.md). Every length and count read is checked against the bytes
// that remain before anything is allocated for it, so a damaged archive
// fails with CArchiveException, never with a huge allocation.
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/framework/afx_exceptions.h"
#include "platform/framework/afx_file.h"
#include "platform/framework/afx_object.h"
#include "platform/framework/afx_string.h"

class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  // The archive buffers `buffer_size` bytes (at least 128) of the file,
  // starting at the file's current position. The file stays open when the
  // archive closes.
  CArchive(CFile* file, UINT mode, int buffer_size = 4096, void* buffer = nullptr);
  // Closes (flushing a storing archive) unless aborted or closed; errors are
  // swallowed here, so call Close to see them.
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return (m_nMode & load) != 0; }
  bool IsStoring() const { return (m_nMode & load) == 0; }
  bool IsBufferEmpty() const { return m_cur == m_max; }
  CFile* GetFile() const { return m_pFile; }

  // Storing: writes the buffer to the file. Loading: moves the file back to
  // the archive's logical position.
  void Flush();
  void Close();
  // Drops the archive from its file without writing what is buffered.
  void Abort();

  // Raw bytes. Read answers how many bytes there were (short at the end).
  UINT Read(void* buffer, UINT count);
  // The next `count` bytes (at most 64) without taking them; how many there
  // were.
  UINT Peek(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);

  // Lines of UTF-16LE units: LF or CR ends a line, a CR also takes a
  // following LF; the line ends are not kept and a byte-order mark is kept
  // as a character. FALSE at the end of the data.
  BOOL ReadString(CString& line);
  // The same lines into `buffer`, which holds `max` units with the
  // terminating zero: a longer line gives its first max - 1 units and the
  // next call goes on with the rest (a line end right after them is taken
  // with them). Null at the end of the data; `max` below 2 is an invalid
  // argument.
  char16_t* ReadString(char16_t* buffer, UINT max);
  // The units of `text`, no terminator, no line end added.
  void WriteString(const char16_t* text);

  // Objects: a null, a reference to an object written before, or a class
  // (new or known) followed by a new object.
  void WriteObject(const CObject* object);
  // Null for a null tag. `requested` (may be null) is the class the object
  // must be of. Unknown classes and objects of the wrong class throw
  // badClass, schemas that the class does not accept badSchema, references
  // to nothing badIndex.
  CObject* ReadObject(const CRuntimeClass* requested);
  void WriteClass(const CRuntimeClass* cls);
  const CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, UINT* schema = nullptr,
                                 DWORD* object_tag = nullptr);
  // Numbers `object` as if written (storing) or read (loading).
  void MapObject(const CObject* object);
  // The schema of the object being loaded, once: later calls answer
  // (UINT)-1 until the next object.
  UINT GetObjectSchema();
  void SetObjectSchema(UINT schema) { m_nObjectSchema = schema; }

  // Element counts: 16 bits below 0xFFFF, else 0xFFFF and 32 bits. The
  // reader gets the count unchecked; CheckRemaining before allocating.
  void WriteCount(DWORD_PTR count);
  DWORD_PTR ReadCount();
  // Throws CArchiveException::endOfFile unless `bytes` bytes remain to be
  // read (loading only).
  void CheckRemaining(ULONGLONG bytes) const;
  // count * bytes_each, checked as above.
  void CheckRemaining(ULONGLONG count, ULONGLONG bytes_each) const;
  ULONGLONG BytesRemaining() const;

  CArchive& operator<<(BYTE v) { return PutRaw(&v, 1); }
  CArchive& operator<<(char v) { return *this << static_cast<BYTE>(v); }
  CArchive& operator<<(signed char v) { return *this << static_cast<BYTE>(v); }
  CArchive& operator<<(WORD v) { return PutLE(v); }
  CArchive& operator<<(short v) { return PutLE(static_cast<WORD>(v)); }
  CArchive& operator<<(char16_t v) { return PutLE(static_cast<WORD>(v)); }
  CArchive& operator<<(int v) { return PutLE(static_cast<DWORD>(v)); }  // also LONG, INT
  CArchive& operator<<(DWORD v) { return PutLE(v); }                    // also UINT
  CArchive& operator<<(LONGLONG v) { return PutLE(static_cast<ULONGLONG>(v)); }
  CArchive& operator<<(ULONGLONG v) { return PutLE(v); }
  CArchive& operator<<(float v);
  CArchive& operator<<(double v);
  CArchive& operator<<(const CString& v);
  CArchive& operator<<(const char16_t* v) { return *this << CString(v); }
  // Their stored width would be a guess: write BYTE, BOOL or LONG instead.
  CArchive& operator<<(bool) = delete;
  CArchive& operator>>(bool&) = delete;

  CArchive& operator>>(BYTE& v) { return GetRaw(&v, 1); }
  CArchive& operator>>(char& v) { return GetRaw(&v, 1); }
  CArchive& operator>>(signed char& v) { return GetRaw(&v, 1); }
  CArchive& operator>>(WORD& v) { return GetLE(v); }
  CArchive& operator>>(short& v) { return GetLE(v); }
  CArchive& operator>>(char16_t& v) { return GetLE(v); }
  CArchive& operator>>(int& v) { return GetLE(v); }
  CArchive& operator>>(DWORD& v) { return GetLE(v); }
  CArchive& operator>>(LONGLONG& v) { return GetLE(v); }
  CArchive& operator>>(ULONGLONG& v) { return GetLE(v); }
  CArchive& operator>>(float& v);
  CArchive& operator>>(double& v);
  // Both string forms: UTF-16 (with the marker) and 8-bit code page 1252.
  CArchive& operator>>(CString& v);

  CString m_strFileName;  // named in the exceptions raised

 private:
  struct load_entry {
    enum Kind : BYTE { Null, Class, Object, Dead } kind;
    const void* p;
  };

  template <class T>
  CArchive& PutLE(T v) {
    BYTE bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<BYTE>(static_cast<uint64_t>(v) >> (8 * i));
    return PutRaw(bytes, sizeof(T));
  }
  template <class T>
  CArchive& GetLE(T& v) {
    BYTE bytes[sizeof(T)];
    GetRaw(bytes, sizeof(T));
    uint64_t u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    v = static_cast<T>(u);
    return *this;
  }
  CArchive& PutRaw(const void* bytes, size_t count);
  CArchive& GetRaw(void* bytes, size_t count);  // all or CArchiveException::endOfFile
  void FillBuffer(size_t wanted);
  void WriteBuffer();
  void CheckOpen() const;
  void CheckMapCount() const;
  [[noreturn]] void Throw(int cause) const;
  void WriteTag(DWORD index, bool is_class);
  DWORD ReadStringLength(int& char_size);
  // One line's units, at most `limit` of them, into `units`; false when
  // nothing was left to read.
  bool ReadLine(std::u16string& units, size_t limit);

  CFile* m_pFile;
  UINT m_nMode;
  std::vector<BYTE> m_buffer;
  size_t m_cur = 0;  // next byte to read or write
  size_t m_max = 0;  // loading: end of the bytes read into the buffer
  ULONGLONG m_fileRemaining = 0;  // loading: bytes of the file not yet buffered
  bool m_closed = false;
  UINT m_nObjectSchema = static_cast<UINT>(-1);
  int m_depth = 0;  // objects being read inside one another
  DWORD m_nMapCount = 1;
  std::unordered_map<const void*, DWORD> m_storeMap;
  std::vector<load_entry> m_loadArray;
  std::unordered_map<const CRuntimeClass*, UINT> m_schemaMap;
};

inline CArchive& operator<<(CArchive& ar, const CObject* object) {
  ar.WriteObject(object);
  return ar;
}

inline CArchive& operator>>(CArchive& ar, CObject*& object) {
  object = ar.ReadObject(nullptr);
  return ar;
}

// Whether `A` is the archive and `T` a class derived from CObject. The
// archive is asked first, so that streams printing pointers to incomplete
// types never ask whether those derive from CObject.
template <class A, class T>
inline constexpr bool afx_archive_object_v =
    std::conjunction_v<std::is_same<A, CArchive>, std::is_base_of<CObject, T>, std::negation<std::is_same<T, CObject>>>;

// `ar >> pShape` for any class with a run-time class: the object read must
// be of that class (or derived from it).
template <class A, class T, std::enable_if_t<afx_archive_object_v<A, T>, int> = 0>
CArchive& operator>>(A& ar, T*& object) {
  object = static_cast<T*>(ar.ReadObject(T::GetThisClass()));
  return ar;
}

template <class A, class T, std::enable_if_t<afx_archive_object_v<A, T>, int> = 0>
CArchive& operator<<(A& ar, const T* object) {
  ar.WriteObject(object);
  return ar;
}
