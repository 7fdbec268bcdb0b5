/*
 * Gives an embedded object on a screen its place and drawn size, and keeps that size in proportion
 * to the object's own extent. Drawing, moving and scaling go through GetRect and SetRect, which
 * use the size of the current draw aspect, so the aspect must be set before the size is read or
 * changed. UpdateExtent compares the object's cached extent with the stored one and rescales the
 * size when they differ. The screen view reaches the painting code through a function pointer that
 * is filled at start-up, and the two free functions at the end create items and run their verbs,
 * showing a message on failure.
 */
#include "ui/screens/rect_item.h"

#include <cstdint>
#include <cstdlib>

#include "platform/framework/afx_archive.h"
#include "platform/framework/afxwin.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/screens/screen_view.h"

// The archive creates items by class name through this registration, which needs a constructor
// callable without arguments; the defaulted container gives it one. The schema 0 here is separate
// from kItemVersion, which Serialize writes itself.
IMPLEMENT_SERIAL(CRectItem, COleClientItem, 0)

const char16_t* const kFailedToCreateObject =
    u"Failed to create object.  Make sure the object is entered in the system registry.";

namespace {

// The record's own version and the word that closes its pairs.
constexpr int kItemVersion = 1;
constexpr WORD kItemGuard = 0x5500;

// a × b / c in 64 bits, rounded half away from zero; -1 for c = 0 (the
// system's multiply-divide rule).
int MultiplyDivide(int a, int b, int c) {
  if (c == 0) return -1;
  // Two 32-bit factors cannot overflow the 64-bit product.
  const int64_t product = int64_t(a) * b;
  const bool negative = (product < 0) != (c < 0);
  const int64_t n = std::llabs(product), d = std::llabs(int64_t(c));
  // Adding half the divisor before the truncating division rounds to nearest: 1000 × 10 / 254
  // gives (10000 + 127) / 254 = 39. The sign is put back afterwards, so -1000 gives -39.
  const int64_t q = (n + d / 2) / d;
  const int64_t r = negative ? -q : q;
  return (r > INT32_MAX || r < INT32_MIN) ? -1 : int(r);
}

// The view paints every item of its screen at its place, in list order.
void DrawScreenItems(CScreenView* view, CDC* dc) {
  CScreenDoc* doc = view ? view->GetScreenDoc() : nullptr;
  if (!doc || !dc) return;
  // GetNextItem moves pos on with each call; items that are not CRectItem are passed over.
  POSITION pos = doc->GetStartPosition();
  while (pos)
    if (auto* item = dynamic_cast<CRectItem*>(doc->GetNextItem(pos))) item->DrawItem(dc);
}

// The constructor of the static object below sets the pointer during static initialisation. The
// order between source files is not fixed, so s_drawItems needs a constant initial value, or its
// own initialisation could overwrite the hook.
struct draw_hook {
  draw_hook() { CScreenView::s_drawItems = &DrawScreenItems; }
} g_draw_hook;

void ReadPair(CArchive& ar, CSize& size) {
  int cx = 0, cy = 0;
  ar >> cx >> cy;
  size = CSize(cx, cy);
}

}  // namespace

CRectItem::CRectItem(COleDocument* container) : COleClientItem(container) {}

CRect CRectItem::GetRect() const {
  const CSize& size = CurrentSize();
  return CRect(m_ptPos.x, m_ptPos.y, m_ptPos.x + size.cx, m_ptPos.y + size.cy);
}

// The position is shared by both aspects, while the size goes only to the current one. The
// rectangle is not normalised, so a reversed one would store a negative size.
void CRectItem::SetRect(const CRect& rect) {
  m_ptPos = rect.TopLeft();
  CurrentSize() = CSize(rect.Width(), rect.Height());
}

void CRectItem::SetRectAndUpdate(const CRect& rect) {
  SetRect(rect);
  if (IsInPlaceActive()) SetItemRects();
}

BOOL CRectItem::IsInPlaceActive() const {
  const UINT state = GetItemState();
  return state == activeState || state == activeUIState;
}

// FALSE means either that no extent is cached or that it has not changed; in both cases nothing is
// touched.
BOOL CRectItem::UpdateExtent() {
  SIZE cached{0, 0};
  if (!GetCachedExtent(&cached)) return FALSE;
  CSize& extent = CurrentExtent();
  if (cached.cx == extent.cx && cached.cy == extent.cy) return FALSE;
  CSize& size = CurrentSize();
  if (extent.cx == 0 && extent.cy == 0) {
    // First sight of the object: its extent at 10/254 pixels per HIMETRIC unit.
    size.cx = MultiplyDivide(cached.cx, 10, 254);
    size.cy = MultiplyDivide(cached.cy, 10, 254);
  } else if (!IsInPlaceActive()) {
    // Old stored extents of zero in one direction would divide by zero:
    // that direction keeps its size.
    if (extent.cx != 0) size.cx = MultiplyDivide(size.cx, cached.cx, extent.cx);
    // The two minus signs cancel, because the rounding is symmetric about zero.
    if (extent.cy != 0) size.cy = -MultiplyDivide(-size.cy, cached.cy, extent.cy);
  }
  // While the item is active in place its size is left alone, but the new extent is still stored,
  // so the next change is measured from it.
  extent = CSize(cached.cx, cached.cy);
  return TRUE;
}

void CRectItem::Scale(float fx, float fy) {
  if ((fx == 0.0f || fx == 1.0f) && (fy == 0.0f || fy == 1.0f)) return;
  const CSize& size = CurrentSize();
  const int x = m_ptPos.x, y = m_ptPos.y;
  // The edges are scaled, not the size, so items that share an edge still share it afterwards.
  // With x 10, width 15 and factor 1.5 the edges become 15 and 37, a width of 22.
  SetRect(CRect(int(fx * float(x)), int(fy * float(y)), int(fx * float(x + size.cx)), int(fy * float(y + size.cy))));
}

BOOL CRectItem::DrawItem(CDC* dc) {
  const CRect rect = GetRect();
  return Draw(dc, &rect);
}

void CRectItem::SetDrawAspect(DVASPECT aspect) {
  // The base class must switch the aspect first, since UpdateExtent picks its size and extent by
  // it.
  COleClientItem::SetDrawAspect(aspect);
  UpdateExtent();
}

void CRectItem::OnChange(OLE_NOTIFICATION notification, DWORD param) {
  COleClientItem::OnChange(notification, param);
  if (COleDocument* doc = GetDocument()) doc->UpdateAllViews(nullptr);
}

void CRectItem::OnGetItemPosition(CRect& position) { position = CRect(10, 10, 210, 210); }

BOOL CRectItem::OnChangeItemPosition(const CRect& position) {
  return COleClientItem::OnChangeItemPosition(position);
}

void CRectItem::OnActivate() {
  // One object active in place per screen: another one is closed first.
  if (COleDocument* doc = GetDocument()) {
    POSITION pos = doc->GetStartPosition();
    while (pos) {
      auto* other = dynamic_cast<CRectItem*>(doc->GetNextItem(pos));
      if (other && other != this && other->IsInPlaceActive()) other->Close();
    }
  }
  COleClientItem::OnActivate();
}

void CRectItem::OnDeactivateUI(BOOL undoable) {
  COleClientItem::OnDeactivateUI(undoable);
  // An inside-out object can stay active in place after its user interface is gone; the hide verb
  // ends that state too.
  if (GetMiscStatus() & OLEMISC_INSIDEOUT) DoVerb(OLEIVERB_HIDE);
}

// The write order is version, guard, position, icon size, icon extent, content size, content
// extent. It differs from the order of the members in the class, and the reading half must follow
// it exactly.
void CRectItem::Serialize(CArchive& ar) {
  COleClientItem::Serialize(ar);
  if (ar.IsStoring()) {
    ar << kItemVersion << kItemGuard;
    ar << int(m_ptPos.x) << int(m_ptPos.y);
    for (const CSize* s : {&m_sizeIcon, &m_sizeIconExtent, &m_sizeContent, &m_sizeContentExtent})
      ar << int(s->cx) << int(s->cy);
    return;
  }
  int version = 0;
  WORD guard = 0;
  ar >> version >> guard;
  int x = 0, y = 0;
  ar >> x >> y;
  CSize icon, icon_extent, content, content_extent;
  ReadPair(ar, icon);
  ReadPair(ar, icon_extent);
  ReadPair(ar, content);
  ReadPair(ar, content_extent);
  // The members are assigned only after this check, so a bad record leaves position and sizes as
  // they were, though the base class part has already been read.
  if (guard != kItemGuard) throw CArchiveException(CArchiveException::genericException, ar.m_strFileName);
  m_ptPos = CPoint(x, y);
  m_sizeIcon = icon;
  m_sizeIconExtent = icon_extent;
  m_sizeContent = content;
  m_sizeContentExtent = content_extent;
}

CRectItem* InsertRectItem(COleDocument* document, const char16_t* class_name) {
  if (!document) return nullptr;
  auto* item = new CRectItem(document);
  if (!item->CreateNewItem(class_name)) {
    // Nothing of the failed item stays in the document.
    const BOOL modified = document->IsModified();
    item->Delete();
    document->SetModifiedFlag(modified);
    ControlServices().MessageBox(kFailedToCreateObject, u"", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  // A new item has a stored extent of zero, so this takes the first-sight branch and gives it its
  // initial pixel size.
  item->UpdateExtent();
  return item;
}

// A null item answers FALSE without a message; a verb that fails shows one.
BOOL RunRectItemVerb(CRectItem* item, LONG verb, CWnd* view) {
  if (!item) return FALSE;
  if (item->DoVerb(verb, view)) return TRUE;
  ControlServices().MessageBox(kFailedToCreateObject, u"", MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}
