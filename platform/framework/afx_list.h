/*
 * Keeps elements in separately allocated nodes chained both ways between m_head and m_tail.
 * Insertions go through Link and removals through Unlink, which alone change the chain, the two
 * ends and m_count together. A POSITION is simply the node's address, so it stays good while other
 * elements come and go and is dead once its own node is removed. The derived classes add only type
 * information and fixed element types.
 */
#pragma once
// Doubly linked lists: the CList template and CObList, CPtrList and
// CStringList. A POSITION names one node; a null position, or the head or
// tail of an empty list, throws CInvalidArgException. CObList and
// CStringList store themselves: a count, then the elements.
#include "platform/framework/afx_collection_support.h"
#include "platform/framework/afx_object.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  struct node {
    node* next;
    node* prev;
    TYPE data;
  };

 public:
  // The block size is accepted and ignored; each node is allocated on its own.
  explicit CList(INT_PTR = 10) {}
  ~CList() override { RemoveAll(); }
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;

  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }

  TYPE& GetHead() { return NonEmpty(m_head)->data; }
  const TYPE& GetHead() const { return NonEmpty(m_head)->data; }
  TYPE& GetTail() { return NonEmpty(m_tail)->data; }
  const TYPE& GetTail() const { return NonEmpty(m_tail)->data; }

  TYPE RemoveHead() {
    node* n = NonEmpty(m_head);
    // The value must be moved out first, because Unlink deletes the node.
    TYPE value = std::move(n->data);
    Unlink(n);
    return value;
  }
  TYPE RemoveTail() {
    node* n = NonEmpty(m_tail);
    TYPE value = std::move(n->data);
    Unlink(n);
    return value;
  }
  POSITION AddHead(ARG_TYPE value) { return Link(new node{m_head, nullptr, value}, nullptr, m_head); }
  POSITION AddTail(ARG_TYPE value) { return Link(new node{nullptr, m_tail, value}, m_tail, nullptr); }
  void AddHead(CList* other) {
    if (!other) return;
    // Walks the other list backwards so that its order survives: adding [3, 4] to the head of [1,
    // 2] inserts 4, then 3, and gives [3, 4, 1, 2].
    for (POSITION p = other->GetTailPosition(); p;) AddHead(other->GetPrev(p));
  }
  void AddTail(CList* other) {
    if (!other) return;
    // The count is fixed before the first insertion. When [1, 2] is added to itself the walk would
    // otherwise go on into its own copies; two steps give [1, 2, 1, 2].
    const INT_PTR n = other->GetCount();  // other may be this list
    POSITION p = other->GetHeadPosition();
    for (INT_PTR i = 0; i < n; ++i) AddTail(other->GetNext(p));
  }
  void RemoveAll() {
    while (m_head) Unlink(m_head);
  }

  POSITION GetHeadPosition() const { return Pos(m_head); }
  POSITION GetTailPosition() const { return Pos(m_tail); }
  // Moves `pos` on before returning the element, and sets it to null after the last one. A caller
  // that kept a copy of the old position may therefore remove that element and continue the walk.
  TYPE& GetNext(POSITION& pos) {
    node* n = Node(pos);
    pos = Pos(n->next);
    return n->data;
  }
  const TYPE& GetNext(POSITION& pos) const {
    node* n = Node(pos);
    pos = Pos(n->next);
    return n->data;
  }
  TYPE& GetPrev(POSITION& pos) {
    node* n = Node(pos);
    pos = Pos(n->prev);
    return n->data;
  }
  const TYPE& GetPrev(POSITION& pos) const {
    node* n = Node(pos);
    pos = Pos(n->prev);
    return n->data;
  }
  TYPE& GetAt(POSITION pos) { return Node(pos)->data; }
  const TYPE& GetAt(POSITION pos) const { return Node(pos)->data; }
  void SetAt(POSITION pos, ARG_TYPE value) { Node(pos)->data = value; }
  void RemoveAt(POSITION pos) { Unlink(Node(pos)); }
  // A null position inserts at the head (before) or the tail (after).
  POSITION InsertBefore(POSITION pos, ARG_TYPE value) {
    if (!pos) return AddHead(value);
    node* at = Node(pos);
    return Link(new node{at, at->prev, value}, at->prev, at);
  }
  POSITION InsertAfter(POSITION pos, ARG_TYPE value) {
    if (!pos) return AddTail(value);
    node* at = Node(pos);
    return Link(new node{at->next, at, value}, at, at->next);
  }
  // The first node after `start_after` (from the head when null) equal to
  // `value`, or null.
  POSITION Find(ARG_TYPE value, POSITION start_after = nullptr) const {
    // To visit every match, pass the last result back in: in [5, 7, 5] the first search for 5
    // gives the first node, the next one the third, and then null.
    for (node* n = start_after ? Node(start_after)->next : m_head; n; n = n->next)
      if (n->data == value) return Pos(n);
    return nullptr;
  }
  // Null when the index is outside the list.
  POSITION FindIndex(INT_PTR index) const {
    if (index < 0 || index >= m_count) return nullptr;
    node* n = m_head;
    while (index-- > 0) n = n->next;
    return Pos(n);
  }

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount(static_cast<DWORD_PTR>(m_count));
      for (node* n = m_head; n; n = n->next) SerializeElements<TYPE>(ar, &n->data, 1);
      return;
    }
    // Loading appends to what the list already holds. Each value is read completely before its
    // node is made, so a read that throws leaves only whole elements behind.
    const DWORD_PTR count = ar.ReadCount();
    ar.CheckRemaining(count, AfxStoredElementMinimum<TYPE>());
    for (DWORD_PTR i = 0; i < count; ++i) {
      TYPE value{};
      SerializeElements<TYPE>(ar, &value, 1);
      AddTail(value);
    }
  }

 private:
  static POSITION Pos(node* n) { return reinterpret_cast<POSITION>(n); }
  // Rejects null and the map's start marker, nothing else. The caller must pass a position of a
  // node that is still in this list.
  static node* Node(POSITION pos) {
    if (!pos || pos == BEFORE_START_POSITION) AfxThrowIndexError(u"Null list position.");
    return reinterpret_cast<node*>(pos);
  }
  static node* NonEmpty(node* n) {
    if (!n) AfxThrowIndexError(u"The list is empty.");
    return n;
  }
  // A missing neighbour means that the node becomes that end of the list; in an empty list it
  // becomes both. Inserting X between A and B sets A's next and B's prev to X.
  POSITION Link(node* n, node* prev, node* next) {
    n->prev = prev;
    n->next = next;
    (prev ? prev->next : m_head) = n;
    (next ? next->prev : m_tail) = n;
    ++m_count;
    return Pos(n);
  }
  // Removing the only node sets both ends to null. The neighbours are joined before the delete
  // because the links are read from the node itself.
  void Unlink(node* n) {
    (n->prev ? n->prev->next : m_head) = n->next;
    (n->next ? n->next->prev : m_tail) = n->prev;
    --m_count;
    delete n;
  }

  node* m_head = nullptr;
  node* m_tail = nullptr;
  INT_PTR m_count = 0;
};

// Removing elements frees the nodes, not the objects they point to; those stay with the caller.
class CObList : public CList<CObject*, CObject*> {
  DECLARE_SERIAL(CObList)
 public:
  explicit CObList(INT_PTR block_size = 10) : CList(block_size) {}
};

class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  explicit CPtrList(INT_PTR block_size = 10) : CList(block_size) {}
};

class CStringList : public CList<CString, const CString&> {
  DECLARE_SERIAL(CStringList)
 public:
  explicit CStringList(INT_PTR block_size = 10) : CList(block_size) {}
};
