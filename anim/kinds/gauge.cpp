// The needle gauges' layers.
#include "anim/kinds/gauge.h"

#include <algorithm>

bool CAnimGauge::PaintLayers(HDC dc, const CRect& rect) {
  const bool printing = AnimIsPrinting(dc);
  if (rect != m_rcWindow || m_bDialOutdated || printing || (m_bLayered && !m_dial.Exists())) {
    m_rcWindow = rect;
    m_bDialOutdated = false;
    m_dNeedleValue = m_fCurrent;
    if (printing) {
      m_rcLayer = rect;
      m_nLayerWidth = rect.Width();
      m_nLayerHeight = rect.Height();
      m_dial.Free();
      m_needle.Free();
      m_bLayered = false;
      DrawDial(dc);
      DrawNeedle(dc);
      return false;
    }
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
