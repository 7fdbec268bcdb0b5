/*
 * Draws the parts of a dial and its labels with GDI. Callers take a context from AnimTarget, or an
 * off-screen one from anim_layer::Make, and hand it to the drawing functions. A dial and its
 * needle can sit on separate layers, which AnimCombineLayers merges onto the target. A font from
 * AnimArialFont belongs to the caller, who deletes it.
 */
#include "anim/anim_draw.h"

#include <cmath>

bool anim_layer::Make(HDC target, int w, int h) {
  Free();
  if (w <= 0 || h <= 0) return false;
  dc = CreateCompatibleDC(target);
  if (!dc) return false;
  // Made compatible with the target, not with dc: a new memory context holds a monochrome bitmap,
  // and matching that would lose the colours.
  bitmap = CreateCompatibleBitmap(target, w, h);
  if (!bitmap) {
    DeleteDC(dc);
    dc = nullptr;
    return false;
  }
  old = SelectObject(dc, bitmap);
  width = w;
  height = h;
  return true;
}

void anim_layer::Free() {
  if (dc) {
    // The original bitmap goes back in first, because GDI does not delete a bitmap that is still
    // selected into a context.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (bitmap) DeleteObject(bitmap);
  dc = nullptr;
  bitmap = nullptr;
  old = nullptr;
  width = height = 0;
}

bool AnimIsPrinting(HDC dc) { return dc && GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER; }

int AnimRound(double v) {
  if (!std::isfinite(v)) return 0;
  // Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2. The limits below keep the
  // conversion to int in range.
  const double r = std::floor(v + 0.5);
  if (r > 1e9) return 1000000000;
  if (r < -1e9) return -1000000000;
  return int(r);
}

HFONT AnimArialFont(int height, int weight, int escapement) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfPitchAndFamily = FF_SWISS;
  const char16_t face[] = u"Arial";
  for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

void AnimFillRect(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void AnimTextOut(HDC dc, int x, int y, UINT align, const CString& text) {
  const UINT old = SetTextAlign(dc, align);
  TextOutW(dc, x, y, text.GetString(), text.GetLength());
  SetTextAlign(dc, old);
}

CString AnimNumberLabel(double x, int precision) {
  CString text;
  // With precision 1, 250000 becomes 250.0K. Negative numbers match none of the ranges and are
  // written out in full.
  if (x >= 100000.0 && x < 1000000.0) {
    text.Format(u"%.*fK", precision, x / 1000.0);
  } else if (x >= 1000000.0 && x < 1000000000.0) {
    text.Format(u"%.*fM", precision, x / 1000000.0);
  } else if (x >= 1000000000.0) {
    text.Format(u"%.*fB", precision, x / 1000000000.0);
  } else {
    text.Format(u"%.*f", precision, x);
  }
  return text;
}

void AnimCombineLayers(HDC target, int x, int y, const anim_layer& dial, const anim_layer& needle) {
  anim_layer combined;
  if (!dial.Exists() || !needle.Exists() || !combined.Make(target, dial.width, dial.height)) return;
  // The first copy stores NOT dial, MERGEPAINT ORs in NOT needle, and the last inverted copy turns
  // that into dial AND needle. The dial's size governs all three, so the needle layer must be at
  // least as large.
  BitBlt(combined.dc, 0, 0, dial.width, dial.height, dial.dc, 0, 0, NOTSRCCOPY);
  BitBlt(combined.dc, 0, 0, dial.width, dial.height, needle.dc, 0, 0, MERGEPAINT);
  BitBlt(target, x, y, dial.width, dial.height, combined.dc, 0, 0, NOTSRCCOPY);
}

void AnimDrawNeedle(HDC dc, int cx, int cy, int r, int w, double n, COLORREF colour, int thickness, int hub) {
  // At n = 0 the tip is (cx, cy - r) and the base runs from cx - w to cx + w; the cosine is
  // subtracted because y grows downward.
  const POINT tip{AnimRound(cx + r * std::sin(n)), AnimRound(cy - r * std::cos(n))};
  const POINT needle[4] = {tip,
                           {AnimRound(cx - w * std::cos(n)), AnimRound(cy - w * std::sin(n))},
                           {AnimRound(cx + w * std::cos(n)), AnimRound(cy + w * std::sin(n))},
                           tip};
  HPEN pen = CreatePen(PS_SOLID, thickness, colour);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  Polygon(dc, needle, 4);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
  Ellipse(dc, cx - hub, cy - hub, cx + hub + 1, cy + hub + 1);
}

void AnimDrawHub(HDC dc, int cx, int cy, int hub, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  // Ellipse leaves out the right and bottom edges, so the added 1 keeps the disc centred: hub 5
  // reaches from cx - 5 to cx + 5.
  Ellipse(dc, cx - hub, cy - hub, cx + hub + 1, cy + hub + 1);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void AnimDrawTick(HDC dc, int cx, int cy, int outer, int inner, double t) {
  MoveToEx(dc, AnimRound(cx + outer * std::sin(t)), AnimRound(cy - outer * std::cos(t)), nullptr);
  LineTo(dc, AnimRound(cx + inner * std::sin(t)), AnimRound(cy - inner * std::cos(t)));
}

HDC AnimTarget(CDC* cdc, CWnd* host, CRect* client) {
  HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
  // Nothing is written to *client on this path, so the result must be checked before the rectangle
  // is used.
  if (!dc || !host) return nullptr;
  RECT c{};
  ::GetClientRect(host->GetSafeHwnd(), &c);
  *client = CRect(c);
  return dc;
}
