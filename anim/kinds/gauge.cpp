// The needle gauges' layers.
#include "anim/kinds/gauge.h"

#include <algorithm>
#include <cmath>

// The layers are rebuilt only when something about them changed; an ordinary repaint skips to the
// combining step. A derived class therefore has to bring its needle layer up to date before
// calling this.
bool CAnimGauge::PaintLayers(HDC dc, const CRect& rect) {
  const bool printing = AnimIsPrinting(dc);
  if (rect != m_rcWindow || m_bDialOutdated || printing || (m_bLayered && !m_dial.Exists())) {
    m_rcWindow = rect;
    m_bDialOutdated = false;
    // Records the value the needle is about to be drawn for, so a later paint can tell whether it
    // has moved.
    m_dNeedleValue = m_fCurrent;
    if (printing) {
      m_rcLayer = rect;
      m_nLayerWidth = rect.Width();
      m_nLayerHeight = rect.Height();
      m_dial.Free();
      m_needle.Free();
      // Cleared before drawing, because a derived DrawNeedle may read it to choose between a layer
      // and a direct drawing.
      m_bLayered = false;
      DrawDial(dc);
      DrawNeedle(dc);
      return false;
    }
    // A 300 by 200 window gives a 200 by 200 square at its top left.
    const int side = std::max(0, std::min(rect.Width(), rect.Height()));
    m_rcLayer = CRect(0, 0, side, side);
    m_nLayerWidth = m_nLayerHeight = side;
    m_bLayered = m_dial.Make(dc, side, side) && m_needle.Make(dc, side, side);
    if (!m_bLayered) return false;
    DrawDial(m_dial.dc);
    DrawNeedle(m_needle.dc);
  }
  if (!m_bLayered) return false;
  AnimCombineLayers(dc, m_rcLayer.left, m_rcLayer.top, m_dial, m_needle);
  return true;
}

void CAnimGauge::GetSize(int* width, int* height) {
  *width = m_nLayerWidth;
  *height = m_nLayerHeight;
}

// When printing, the edges are those of the print rectangle, so L and T need not be 0.
CAnimGauge::box CAnimGauge::Box() const {
  box b{};
  b.L = m_rcLayer.left;
  b.T = m_rcLayer.top;
  b.R = m_rcLayer.right;
  b.B = m_rcLayer.bottom;
  b.W = b.R - b.L;
  b.H = b.B - b.T;
  return b;
}

// Fields must be read in stored order; an older record leaves the later settings as they are.
void CAnimGauge::ReadStyle(CArchive& ar, int version) {
  if (version >= 2) {
    int32_t back = 0;
    ar >> back;
    m_crBackground = COLORREF(back);
  }
  if (version >= 3) {
    int32_t needle_thickness = 0, grid_thickness = 0;
    ar >> needle_thickness >> grid_thickness;
    m_nNeedleThickness = needle_thickness;
    m_nGridThickness = grid_thickness;
  }
}

void CAnimGauge::CopyGaugeTo(CAnimGauge* copy) const {
  copy->m_crNeedle = m_crNeedle;
  copy->m_crBackground = m_crBackground;
  copy->m_nNeedleThickness = m_nNeedleThickness;
  copy->m_nGridThickness = m_nGridThickness;
  CopyBaseTo(copy);
}

void CAnimGauge::DrawFace(HDC dc, const box& b) const {
  HPEN frame = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HBRUSH back = CreateSolidBrush(m_crBackground);
  HGDIOBJ old_pen = SelectObject(dc, frame);
  HGDIOBJ old_brush = SelectObject(dc, back);
  Rectangle(dc, b.L, b.T, b.R, b.B);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(frame);
  DeleteObject(back);
}

int CAnimGauge::HubRadius(int r) const { return m_nNeedleThickness > 0 ? m_nNeedleThickness : r / 40; }

void CAnimGauge::DrawNeedleAt(HDC dc, int cx, int cy, int r, int w, double value, double lower, double k,
                              double a) const {
  // With lower 0, k = 2a/100 and value 75, n is 1.5a - a = 0.5a. NaN is replaced first because
  // clamp would pass it through.
  double n = (value - lower) * k - a;
  if (std::isnan(n)) n = -a;
  n = std::clamp(n, -a, a);
  // The hub over the needle is in the context's own pen and brush.
  AnimDrawNeedle(dc, cx, cy, r, w, n, m_crNeedle, m_nNeedleThickness, HubRadius(r));
}
