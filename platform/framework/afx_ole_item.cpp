// The stand-in client item (see afx_ole_item.h).
#include "platform/framework/afx_ole_item.h"

#include "platform/framework/afx_archive.h"
#include "platform/framework/afx_gdi.h"
#include "platform/framework/afx_ole_doc.h"
#include "platform/framework/afx_ole_picture.h"
#include "platform/gdi/packed_dib.h"
#include "platform/win32/clipboard.h"

// Ties an item's record to its sub-storage in the document's file. CreateStaticFromDIB fills an
// item by having MakeStorage provide the number and storage and SetPresentation write the picture;
// GetCachedExtent and Draw later find that picture through GetStorage. The storage's name is built
// from the item number, so the number that Serialize keeps is what links a loaded record to its
// storage.
IMPLEMENT_SERIAL(COleClientItem, CObject, 0)

COleClientItem::COleClientItem(COleDocument* container) {
  if (container) container->AddItem(this);
}

// DeleteContents in the document relies on this: its loop ends only because each deleted item
// leaves the list.
COleClientItem::~COleClientItem() {
  if (m_pDocument) m_pDocument->RemoveItem(this);
}

void COleClientItem::SetDrawAspect(DVASPECT aspect) { m_nDrawAspect = aspect; }

void COleClientItem::GetUserType(USERCLASSTYPE, CString& text) const { text = m_strUserType; }

// The number is plain decimal without padding, so item 3 has the storage "Embedding 3". Changing
// this form would cut stored items off from their storages.
CString COleClientItem::GetStorageName() const {
  CString name;
  name.Format(u"Embedding %u", static_cast<UINT>(m_dwItemNumber));
  return name;
}

// A blank item is refused before the file is looked at, so the type must be set before anything
// that needs the storage.
BOOL COleClientItem::GetStorage(compound_storage& out) const {
  if (!m_pDocument || IsBlank()) return FALSE;
  compound_storage root = m_pDocument->GetRootStorage();
  if (!root.valid()) return FALSE;
  return root.open_storage(GetStorageName().GetString(), out) == compound_result::ok;
}

BOOL COleClientItem::MakeStorage(compound_storage& out) {
  if (!m_pDocument) return FALSE;
  compound_storage root = m_pDocument->GetRootStorage();
  if (!root.valid()) return FALSE;
  // A number is drawn once and then kept; 0 means none yet, which is why the document counts from
  // 1.
  if (!m_dwItemNumber) m_dwItemNumber = m_pDocument->NextItemNumber();
  return root.create_storage(GetStorageName().GetString(), out, true) == compound_result::ok;
}

BOOL COleClientItem::GetCachedExtent(SIZE* size, DVASPECT aspect) const {
  if (!size) return FALSE;
  if (aspect == DVASPECT(-1)) aspect = m_nDrawAspect;
  compound_storage storage;
  afx_ole::presentation p;
  bool exact = false;
  // find_presentation may fall back to a picture of another aspect, whose extent would be wrong
  // here, so only an exact match counts. Draw accepts the fallback.
  if (!GetStorage(storage) || !afx_ole::find_presentation(storage, aspect, p, &exact) || !exact) return FALSE;
  *size = p.extent;
  return TRUE;
}

BOOL COleClientItem::Draw(CDC* dc, LPCRECT bounds, DVASPECT aspect) {
  if (!dc || !bounds) return FALSE;
  if (aspect == DVASPECT(-1)) aspect = m_nDrawAspect;
  compound_storage storage;
  afx_ole::presentation p;
  if (!GetStorage(storage) || !afx_ole::find_presentation(storage, aspect, p)) return FALSE;
  if (p.format != CF_DIB) return FALSE;
  return afx_ole::draw_packed_dib(dc->GetSafeHdc(), *bounds, p.data) ? TRUE : FALSE;
}

BOOL COleClientItem::CreateNewItem(const char16_t*) { return FALSE; }
BOOL COleClientItem::CreateFromFile(const char16_t*) { return FALSE; }
BOOL COleClientItem::CreateFromClipboard() { return FALSE; }

// The bytes are checked before MakeStorage, so data that is not a DIB uses up no number and
// creates no storage.
BOOL COleClientItem::CreateStaticFromDIB(const void* dib, UINT size, SIZE extent, DVASPECT aspect) {
  gdi::packed_dib probe;
  if (!m_pDocument || !dib || !gdi::read_packed_dib(static_cast<const uint8_t*>(dib), size, false, probe))
    return FALSE;
  compound_storage storage;
  if (!MakeStorage(storage)) return FALSE;
  // Has to come before SetPresentation, whose GetStorage call fails while the item is still blank.
  m_nItemType = OT_STATIC;
  m_nDrawAspect = aspect;
  m_strUserType = u"Picture";
  if (!SetPresentation(aspect, dib, size, extent)) {
    // The name depends only on the number, so the storage can still be found for removal. The
    // number stays with the item, and a later attempt uses it again.
    m_pDocument->GetRootStorage().remove(GetStorageName().GetString());
    m_nItemType = OT_UNKNOWN;
    return FALSE;
  }
  return TRUE;
}

// Works only on an item that already has a storage; a blank one fails in GetStorage.
BOOL COleClientItem::SetPresentation(DVASPECT aspect, const void* dib, UINT size, SIZE extent) {
  gdi::packed_dib probe;
  compound_storage storage;
  if (!dib || !gdi::read_packed_dib(static_cast<const uint8_t*>(dib), size, false, probe) || !GetStorage(storage))
    return FALSE;
  afx_ole::presentation p;
  p.format = CF_DIB;
  p.aspect = aspect;
  p.extent = extent;
  p.data.assign(static_cast<const BYTE*>(dib), static_cast<const BYTE*>(dib) + size);
  if (!afx_ole::store_presentation(storage, p)) return FALSE;
  // OnChange marks the document too, but it is virtual, and an override need not call the base.
  if (m_pDocument) m_pDocument->SetModifiedFlag();
  OnChange(OLE_CHANGED, aspect);
  return TRUE;
}

BOOL COleClientItem::DoVerb(LONG, CWnd*) { return FALSE; }

BOOL COleClientItem::SetItemRects(LPCRECT, LPCRECT) { return TRUE; }

// The storage and the modified flag come first because both need the document, and the destructor
// clears that pointer. The item must have been made with new, and the caller's pointer is dead
// afterwards.
void COleClientItem::Delete(BOOL remove_storage) {
  if (m_pDocument) {
    if (remove_storage && !IsBlank()) {
      compound_storage root = m_pDocument->GetRootStorage();
      if (root.valid()) root.remove(GetStorageName().GetString());
    }
    m_pDocument->SetModifiedFlag();
  }
  delete this;
}

void COleClientItem::OnChange(OLE_NOTIFICATION, DWORD) {
  if (m_pDocument) m_pDocument->SetModifiedFlag();
}

void COleClientItem::OnGetItemPosition(CRect& position) { position.SetRectEmpty(); }

BOOL COleClientItem::OnChangeItemPosition(const CRect&) { return TRUE; }

void COleClientItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_dwItemNumber << static_cast<DWORD>(m_nItemType) << static_cast<DWORD>(m_nDrawAspect) << m_strUserType
       << m_dwMiscStatus;
    return;
  }
  // Values are read into locals and checked before the members change, so a refused record leaves
  // the item as it was. Type 0 with number 0 is a valid blank item; type 3 with number 0, or type
  // 4, throws.
  DWORD number = 0, type = 0, aspect = 0, misc = 0;
  CString user_type;
  ar >> number >> type >> aspect >> user_type >> misc;
  // A filled item needs a storage to be found by; a kind we do not know is
  // a damaged record, not a guess.
  if (type > OT_STATIC || (type != OT_UNKNOWN && number == 0))
    throw CArchiveException(CArchiveException::genericException, ar.m_strFileName);
  m_dwItemNumber = number;
  m_nItemType = static_cast<OLE_OBJTYPE>(type);
  m_nDrawAspect = static_cast<DVASPECT>(aspect);
  m_strUserType = user_type;
  m_dwMiscStatus = misc;
}
