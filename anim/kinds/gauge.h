#pragma once
// The two off-screen layers of a needle gauge (the Meter and the Speedo): the
// dial and the needle, made square to the window's shorter side and combined
// when the window paints, so that a new value redraws only the needle.
#include "anim/anim_draw.h"
#include "common/anim_base.h"

class CAnimGauge : public CAnimBase {
 protected:
  virtual void DrawDial(HDC dc) = 0;
  virtual void DrawNeedle(HDC dc) = 0;
  // Remakes the layers when the window's size changed, the dial is outdated
  // or the context prints (then both are drawn straight onto it), and
  // combines them onto `dc`. False when nothing was combined.
  bool PaintLayers(HDC dc, const CRect& rect);

  double m_dNeedleValue = 0.0;
  CRect m_rcLayer, m_rcWindow;
  int m_nLayerWidth = 0, m_nLayerHeight = 0;
  bool m_bDialOutdated = true;
  bool m_bLayered = false;
  anim_layer m_dial, m_needle;
};
