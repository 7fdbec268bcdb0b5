#pragma once
// The two off-screen layers of a needle gauge (the Meter and the Speedo): the
// dial and the needle, made square to the window's shorter side and combined
// when the window paints, so that a new value redraws only the needle.
#include "anim/anim_draw.h"
#include "common/anim_base.h"

class CAnimGauge : public CAnimBase {
 public:
  // The layers' square: the size the control takes.
  void GetSize(int* width, int* height) override;

  // Settings both gauges store (records from version 2 and 3 on).
  COLORREF m_crNeedle = RGB(250, 0, 0);
  COLORREF m_crBackground = RGB(255, 255, 255);
  int m_nNeedleThickness = 1;
  int m_nGridThickness = 1;

 protected:
  // The layer's edges, width and height.
  struct box {
    int L, T, R, B, W, H;
  };
  box Box() const;
  // Reads the fields of records from version 2 (the background) and 3 (the
  // two thicknesses) on.
  void ReadStyle(CArchive& ar, int version);
  // The copy takes the settings both gauges store and the base's.
  void CopyGaugeTo(CAnimGauge* copy) const;
  // The face: the layer in the background colour inside a white frame.
  void DrawFace(HDC dc, const box& b) const;
  // The hub's radius on a dial of radius `r`: the needle's thickness, or
  // a fortieth of the radius for a needle without one.
  int HubRadius(int r) const;
  // The needle at `value` on a scale starting at `lower` with `k` radians a
  // unit, kept within ±`a` (an undefined angle rests at -`a`).
  void DrawNeedleAt(HDC dc, int cx, int cy, int r, int w, double value, double lower, double k, double a) const;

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
