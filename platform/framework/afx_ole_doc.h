#pragma once
// COleDocument: a container document kept in a compound file. Its own
// record is one archive in the stream "Contents"; each item it holds has a
// sub-storage beside it (see afx_ole_item.h). The document works on the
// file's working copy: what it never opens is copied from the source when
// it saves, so items it only draws come back byte for byte.
//
// Serialize stores the item list (the items' count, then each item as an
// object); a derived document writes its own record first and calls the
// base last.
#include <cstdint>
#include <vector>

#include "platform/compound/compound_file.h"
#include "platform/framework/afx_cmdtarget.h"
#include "platform/framework/afx_collection_support.h"
#include "platform/framework/afx_ole_item.h"
#include "platform/framework/afx_doc.h"
#include "platform/framework/afx_string.h"

class CArchive;

class COleDocument : public CDocument {
  DECLARE_DYNCREATE(COleDocument)

 public:
  COleDocument();
  ~COleDocument() override;

  // Documents are always compound files here; the switch is kept.
  void EnableCompoundFile(BOOL enable = TRUE) { m_bCompoundFile = enable; }

  // The items in the order they joined.
  POSITION GetStartPosition() const;
  COleClientItem* GetNextItem(POSITION& pos) const;
  COleClientItem* GetNextClientItem(POSITION& pos) const { return GetNextItem(pos); }
  int GetItemCount() const { return int(m_items.size()); }
  void AddItem(COleClientItem* item);
  void RemoveItem(COleClientItem* item);
  BOOL HasBlankItems() const;

  // A new, empty document in memory.
  BOOL OnNewDocument() override;
  // Reads the file: FALSE (document emptied) when it is not a compound
  // file, has no "Contents" stream or its archive fails.
  BOOL OnOpenDocument(const char16_t* path) override;
  // Writes "Contents" and saves the file (in place, or to another path).
  BOOL OnSaveDocument(const char16_t* path) override;
  // The same from and to memory.
  BOOL LoadFromMemory(const void* data, size_t size);
  BOOL SaveToMemory(std::vector<uint8_t>& out);
  // Empties the document: every item deleted (their storages stay in the
  // file until it is replaced).
  void DeleteContents() override;

  void Serialize(CArchive& ar) override;

  // The root storage of the document's file (invalid before one is made).
  compound_storage GetRootStorage();

 private:
  friend class COleClientItem;
  BOOL LoadFromFile(compound_file file);
  BOOL WriteContents();
  DWORD NextItemNumber() { return m_dwNextItemNumber++; }

  std::vector<COleClientItem*> m_items;
  compound_file m_file;
  DWORD m_dwNextItemNumber = 1;
  BOOL m_bCompoundFile = TRUE;
};
