#pragma once
// CRectItem: an embedded or linked object placed on a screen. The item
// keeps where it is drawn and how large, once for its content and once for
// its icon, and the object's extent (HIMETRIC) last seen for each, so that
// the drawn size follows the object when the object changes size.
//
// No embedding server runs in this system: items come from screen files
// (and from our own writers), draw their stored pictures, and can be moved,
// sized, scaled and deleted; inserting a new object and running an item's
// verbs fail with the insertion message.
#include "platform/framework/afx_gdi.h"
#include "platform/framework/afx_ole_doc.h"
#include "platform/framework/afx_ole_item.h"

class CRectItem : public COleClientItem {
  DECLARE_SERIAL(CRectItem)

 public:
  explicit CRectItem(COleDocument* container = nullptr);

  // Position and current size (the icon pair while the item shows as an
  // icon, else the content pair).
  CRect GetRect() const;
  void SetRect(const CRect& rect);
  // SetRect, and the item's rectangles recomputed while it is active in
  // place.
  void SetRectAndUpdate(const CRect& rect);
  // Brings the current size in step with the object's cached extent: TRUE
  // when the extent changed.
  BOOL UpdateExtent();
  // Applies the project's resize factors (0 or 1 each: no change).
  void Scale(float fx, float fy);
  BOOL IsInPlaceActive() const;
  // Draws the stored picture of the draw aspect into the item's rectangle.
  BOOL DrawItem(CDC* dc);
  // The draw aspect (icon or content); the size follows the extent.
  void SetDrawAspect(DVASPECT aspect) override;

  CSize& CurrentSize() { return GetDrawAspect() == DVASPECT_ICON ? m_sizeIcon : m_sizeContent; }
  CSize& CurrentExtent() { return GetDrawAspect() == DVASPECT_ICON ? m_sizeIconExtent : m_sizeContentExtent; }
  const CSize& CurrentSize() const { return GetDrawAspect() == DVASPECT_ICON ? m_sizeIcon : m_sizeContent; }

  void Serialize(CArchive& ar) override;

  CPoint m_ptPos{10, 10};
  CSize m_sizeIcon{0, 0};
  CSize m_sizeContent{0, 0};
  CSize m_sizeIconExtent{0, 0};
  CSize m_sizeContentExtent{0, 0};

 protected:
  void OnChange(OLE_NOTIFICATION notification, DWORD param) override;
  void OnGetItemPosition(CRect& position) override;
  BOOL OnChangeItemPosition(const CRect& position) override;
  void OnActivate() override;
  void OnDeactivateUI(BOOL undoable) override;
};

// The text shown when an object cannot be made or started.
extern const char16_t* const kFailedToCreateObject;

// A new item of `class_name` in `document`: without an embedding server
// the creation fails, the item is deleted and the failure shown; null.
CRectItem* InsertRectItem(COleDocument* document, const char16_t* class_name);
// Runs `verb` on `item` (open, show, primary ...): the object's server is
// needed, so this shows the failure and answers FALSE.
BOOL RunRectItemVerb(CRectItem* item, LONG verb, CWnd* view);
