/*
 * Stores each key and value in its own entry, chained from a vector of bucket heads and found by
 * the key's hash modulo the table size. New entries are made in operator[] alone; SetAt, loading
 * and InitHashTable all lead there. Iteration starts from a marker position and then carries the
 * address of the next entry, using the bucket number kept in each entry to find the following
 * chain. The table does not grow by itself, so a large map needs InitHashTable to keep its chains
 * short.
 */
#pragma once
// Hash maps: the CMap template and the typed maps. The table has 10 buckets
// unless InitHashTable gives another size (the constructor's block size
// changes nothing); a map iterates bucket by bucket, the newest entry of a
// bucket first, so the order depends only on the keys and the order they
// came in.
// CMapStringToString, CMapStringToOb and CMapWordToOb store themselves: a
// count, then key and value of each entry in that order.
#include <utility>
#include <vector>

#include "platform/framework/afx_collection_support.h"
#include "platform/framework/afx_object.h"

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
  struct assoc {
    assoc* next;
    UINT bucket;
    KEY key;
    VALUE value;
  };

 public:
  explicit CMap(INT_PTR = 10) {}
  ~CMap() override { RemoveAll(); }
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  UINT GetHashTableSize() const { return m_table_size; }

  // Sets the number of buckets; the entries are placed again.
  void InitHashTable(UINT size, BOOL = TRUE) {
    if (size == 0) AfxThrowIndexError(u"A hash table needs a bucket.");
    std::vector<std::pair<KEY, VALUE>> entries;
    for (POSITION p = GetStartPosition(); p;) {
      KEY k{};
      VALUE v{};
      GetNextAssoc(p, k, v);
      entries.emplace_back(std::move(k), std::move(v));
    }
    RemoveAll();
    // The size may change only while the table is empty, as the bucket index is taken modulo
    // m_table_size without a further check.
    m_table_size = size;
    // Insertion puts an entry at the front of its chain, so going backwards keeps the order: a
    // chain C, B, A is re-entered as A, B, C and reads C, B, A again if the three still share a
    // bucket.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) SetAt(it->first, it->second);
  }

  // Leaves `value` untouched when the key is missing.
  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    const assoc* a = Find(key);
    if (!a) return FALSE;
    value = a->value;
    return TRUE;
  }
  // The value of `key`, made (value-initialised) when missing.
  VALUE& operator[](ARG_KEY key) {
    if (assoc* a = Find(key)) return a->value;
    if (m_table.empty()) m_table.assign(m_table_size, nullptr);
    // With 10 buckets, a hash of 23 goes to bucket 3.
    const UINT bucket = AfxHashKey(KEY(key)) % m_table_size;
    assoc* a = new assoc{m_table[bucket], bucket, KEY(key), VALUE{}};
    m_table[bucket] = a;
    ++m_count;
    return a->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  BOOL RemoveKey(ARG_KEY key) {
    if (m_table.empty()) return FALSE;
    const KEY k(key);
    // `link` is the address of the pointer that leads to the entry, so the first and later entries
    // are unhooked alike: in C, B, A, removing B writes A into C's next.
    assoc** link = &m_table[AfxHashKey(k) % m_table_size];
    for (; *link; link = &(*link)->next) {
      if ((*link)->key == k) {
        assoc* gone = *link;
        *link = gone->next;
        delete gone;
        --m_count;
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    for (assoc*& head : m_table) {
      while (head) {
        assoc* next = head->next;
        delete head;
        head = next;
      }
    }
    // Drops the buckets but keeps m_table_size, so the next insertion makes a table of the same
    // size.
    m_table.clear();
    m_count = 0;
  }

  POSITION GetStartPosition() const { return m_count ? BEFORE_START_POSITION : nullptr; }
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    if (!pos) AfxThrowIndexError(u"Null map position.");
    const assoc* a = nullptr;
    if (pos == BEFORE_START_POSITION) {
      a = FirstFrom(0);
      if (!a) AfxThrowIndexError(u"The map is empty.");
    } else {
      a = reinterpret_cast<const assoc*>(pos);
    }
    // The successor is found now, so the entry just returned may be removed before the next call,
    // but the successor may not. With entries only in buckets 2 and 7, the search from 3 finds the
    // one in 7, and the search from 8 ends with null.
    const assoc* next = a->next ? a->next : FirstFrom(a->bucket + 1);
    key = a->key;
    value = a->value;
    pos = reinterpret_cast<POSITION>(const_cast<assoc*>(next));
  }

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount(static_cast<DWORD_PTR>(m_count));
      for (UINT b = 0; b < m_table.size(); ++b)
        for (assoc* a = m_table[b]; a; a = a->next) {
          SerializeElements<KEY>(ar, &a->key, 1);
          SerializeElements<VALUE>(ar, &a->value, 1);
        }
      return;
    }
    const DWORD_PTR count = ar.ReadCount();
    ar.CheckRemaining(count, AfxStoredElementMinimum<KEY>() + AfxStoredElementMinimum<VALUE>());
    for (DWORD_PTR i = 0; i < count; ++i) {
      KEY k{};
      VALUE v{};
      SerializeElements<KEY>(ar, &k, 1);
      SerializeElements<VALUE>(ar, &v, 1);
      // Loading adds to the present entries, and a repeated key takes the later value. A chain
      // stored as C, B, A and loaded into an empty map of equal table size reads A, B, C.
      SetAt(k, v);
    }
  }

 private:
  assoc* Find(ARG_KEY key) const {
    if (m_table.empty()) return nullptr;
    const KEY k(key);
    for (assoc* a = m_table[AfxHashKey(k) % m_table_size]; a; a = a->next)
      if (a->key == k) return a;
    return nullptr;
  }
  const assoc* FirstFrom(UINT bucket) const {
    for (; bucket < m_table.size(); ++bucket)
      if (m_table[bucket]) return m_table[bucket];
    return nullptr;
  }

  std::vector<assoc*> m_table;  // made at the first entry
  UINT m_table_size = 10;
  INT_PTR m_count = 0;
};

class CMapStringToString : public CMap<CString, const CString&, CString, const CString&> {
  DECLARE_SERIAL(CMapStringToString)
 public:
  explicit CMapStringToString(INT_PTR block_size = 10) : CMap(block_size) {}
};

// The map holds plain pointers: replacing or removing an entry does not delete the object.
class CMapStringToOb : public CMap<CString, const CString&, CObject*, CObject*> {
  DECLARE_SERIAL(CMapStringToOb)
 public:
  explicit CMapStringToOb(INT_PTR block_size = 10) : CMap(block_size) {}
};

class CMapStringToPtr : public CMap<CString, const CString&, void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)
 public:
  explicit CMapStringToPtr(INT_PTR block_size = 10) : CMap(block_size) {}
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)
 public:
  explicit CMapPtrToPtr(INT_PTR block_size = 10) : CMap(block_size) {}
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
  DECLARE_DYNAMIC(CMapWordToPtr)
 public:
  explicit CMapWordToPtr(INT_PTR block_size = 10) : CMap(block_size) {}
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
  DECLARE_SERIAL(CMapWordToOb)
 public:
  explicit CMapWordToOb(INT_PTR block_size = 10) : CMap(block_size) {}
};

class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
  DECLARE_DYNAMIC(CMapPtrToWord)
 public:
  explicit CMapPtrToWord(INT_PTR block_size = 10) : CMap(block_size) {}
};
