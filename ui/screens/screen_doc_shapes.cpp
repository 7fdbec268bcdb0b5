// A screen's drawn shapes: finding, picking and removing them.
#include "ui/screens/draw_tools.h"
#include "ui/controls/control.h"  // whole: its lists of controls are instantiated here
#include "ui/screens/screen_doc.h"

// Finds, deletes and picks drawn shapes, which are matched by address; picking also records the
// shape in DrawEditState as the selected one.
int CScreenDoc::IndexOfDrawObject(const CDrawObj* shape) const {
  for (INT_PTR i = 0; i < m_drawObjects.GetSize(); ++i)
    if (m_drawObjects[i] == shape) return int(i);
  return -1;
}

int CScreenDoc::RemoveDrawObject(CDrawObj* shape) {
  const int at = IndexOfDrawObject(shape);
  if (at >= 0) {
    m_drawObjects.RemoveAt(at);
    delete shape;
    return 1;
  }
  // Ends the search below, which calls this method on each mini screen's document, after one
  // level.
  if (IsMiniScreen()) return 0;
  for (CControlDocument* doc : MiniScreenDocs())
    if (auto* mini = dynamic_cast<CScreenDoc*>(doc); mini && mini != this && mini->RemoveDrawObject(shape)) return 1;
  return 0;
}

CDrawObj* CScreenDoc::DrawObjectAt(CPoint point) {
  for (INT_PTR i = 0; i < m_drawObjects.GetSize(); ++i) {
    CRect r = m_drawObjects[i]->Normalized();
    // Grows a copy, not the shape: edges 10 and 20 become 8 and 22, and PtInRect leaves out the
    // right edge, so x from 8 to 21 hits.
    r.InflateRect(2, 2);
    if (r.PtInRect(point)) {
      DrawEditState().selected = m_drawObjects[i];
      return m_drawObjects[i];
    }
  }
  return nullptr;
}
