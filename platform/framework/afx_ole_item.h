#pragma once
// COleClientItem: an embedded or linked object of a container document, in
// a stand-in form that runs no server. An item keeps what the container
// stores (its number, kind, draw aspect, user type and status bits) and its
// own sub-storage "Embedding <number>" in the document's compound file,
// which holds its stored pictures and whatever the object's server wrote.
// That sub-storage is never rewritten unless the item changes a picture, so
// a document saves its items byte for byte. Drawing shows the stored
// picture; verbs and activation find no server and fail cleanly.
#include "platform/compound/compound_file.h"
#include "platform/framework/afx_cmdtarget.h"
#include "platform/framework/afx_geometry.h"
#include "platform/framework/afx_string.h"

class CArchive;
class CDC;
class CWnd;
class COleDocument;

enum DVASPECT : DWORD {
  DVASPECT_CONTENT = 1,
  DVASPECT_THUMBNAIL = 2,
  DVASPECT_ICON = 4,
  DVASPECT_DOCPRINT = 8,
};

enum OLE_OBJTYPE : DWORD {
  OT_UNKNOWN = 0,  // a blank item: created, never filled
  OT_LINK = 1,
  OT_EMBEDDED = 2,
  OT_STATIC = 3,
};

enum OLE_NOTIFICATION : UINT {
  OLE_CHANGED = 0,
  OLE_SAVED = 1,
  OLE_CLOSED = 2,
  OLE_RENAMED = 3,
  OLE_CHANGED_STATE = 4,
  OLE_CHANGED_ASPECT = 5,
};

enum USERCLASSTYPE : DWORD { USERCLASSTYPE_FULL = 1, USERCLASSTYPE_SHORT = 2, USERCLASSTYPE_APPNAME = 3 };

constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_OPEN = -2;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;

class COleClientItem : public CCmdTarget {
  DECLARE_SERIAL(COleClientItem)

 public:
  enum ItemState { emptyState, loadedState, openState, activeState, activeUIState };

  // With a document, the item joins its list (and is deleted with it).
  explicit COleClientItem(COleDocument* container = nullptr);
  ~COleClientItem() override;

  COleDocument* GetDocument() const { return m_pDocument; }
  DWORD GetItemNumber() const { return m_dwItemNumber; }
  OLE_OBJTYPE GetType() const { return m_nItemType; }
  // A blank item was made and never filled: a document holding one is
  // incomplete.
  BOOL IsBlank() const { return m_nItemType == OT_UNKNOWN; }
  DVASPECT GetDrawAspect() const { return m_nDrawAspect; }
  virtual void SetDrawAspect(DVASPECT aspect);
  void GetUserType(USERCLASSTYPE kind, CString& text) const;
  DWORD GetMiscStatus() const { return m_dwMiscStatus; }
  // Without a server an item is never running: empty or loaded.
  UINT GetItemState() const { return IsBlank() ? emptyState : loadedState; }
  BOOL IsInPlaceActive() const { return FALSE; }
  BOOL IsOpen() const { return FALSE; }
  BOOL IsModified() const { return FALSE; }

  // The extent (HIMETRIC) of the stored picture of `aspect` (the draw
  // aspect when -1); FALSE when there is none of that aspect.
  BOOL GetCachedExtent(SIZE* size, DVASPECT aspect = DVASPECT(-1)) const;
  // Draws the stored picture of `aspect` (the draw aspect when -1, else the
  // content picture) stretched into `bounds`; FALSE when there is none.
  BOOL Draw(CDC* dc, LPCRECT bounds, DVASPECT aspect = DVASPECT(-1));

  // Making objects needs their servers, which this system does not run:
  // these answer FALSE and leave the item blank.
  BOOL CreateNewItem(const char16_t* class_name);
  BOOL CreateFromFile(const char16_t* file_name);
  BOOL CreateFromClipboard();
  // A static item (a picture only) from a packed DIB and its extent in
  // HIMETRIC; the item gets a number and its storage. FALSE when the item
  // has no document or the bytes are not a DIB.
  BOOL CreateStaticFromDIB(const void* dib, UINT size, SIZE extent, DVASPECT aspect = DVASPECT_CONTENT);
  // Replaces (or adds) the stored picture of `aspect`.
  BOOL SetPresentation(DVASPECT aspect, const void* dib, UINT size, SIZE extent);

  // Verbs and activation find no server: FALSE, nothing changes.
  virtual BOOL DoVerb(LONG verb, CWnd* view = nullptr);
  BOOL Activate(LONG verb, CWnd* view = nullptr) { return DoVerb(verb, view); }
  void Close() {}
  void Deactivate() {}
  void Release() {}
  BOOL SetItemRects(LPCRECT position = nullptr, LPCRECT clip = nullptr);
  // Removes the item from its document, with its storage when
  // `remove_storage`, and deletes it.
  void Delete(BOOL remove_storage = TRUE);

  // The item's sub-storage in the document's file; FALSE when it has none.
  BOOL GetStorage(compound_storage& out) const;
  CString GetStorageName() const;

  // The stored fields (a derived item adds its own after them).
  void Serialize(CArchive& ar) override;

 protected:
  // Notifications a running server would send; kept for derived items.
  virtual void OnChange(OLE_NOTIFICATION notification, DWORD param);
  virtual void OnGetItemPosition(CRect& position);
  virtual BOOL OnChangeItemPosition(const CRect& position);
  virtual void OnActivate() {}
  virtual void OnDeactivateUI(BOOL undoable) { (void)undoable; }

 private:
  friend class COleDocument;
  BOOL MakeStorage(compound_storage& out);

  COleDocument* m_pDocument = nullptr;
  DWORD m_dwItemNumber = 0;
  OLE_OBJTYPE m_nItemType = OT_UNKNOWN;
  DVASPECT m_nDrawAspect = DVASPECT_CONTENT;
  CString m_strUserType;
  DWORD m_dwMiscStatus = 0;
};
