#pragma once
// Drawing helpers the animation kinds share: off-screen layers, fonts by
// height, points rounded as the kinds place them, and number labels
// shortened with K, M and B.
#include "platform/framework/afxwin.h"

// An off-screen layer: a memory device context with its own bitmap.
struct anim_layer {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width = 0, height = 0;
  anim_layer() = default;
  anim_layer(const anim_layer&) = delete;
  anim_layer& operator=(const anim_layer&) = delete;
  ~anim_layer() { Free(); }
  // Made anew (the old one freed), compatible with `target`; false when it
  // cannot be made.
  bool Make(HDC target, int w, int h);
  void Free();
  bool Exists() const { return dc != nullptr; }
};

// Whether `dc` draws for a printer.
bool AnimIsPrinting(HDC dc);
// Where a kind draws: the context of `cdc`, with `host`'s client area in
// `*client`; null (nothing to draw on) without either.
HDC AnimTarget(CDC* cdc, CWnd* host, CRect* client);
// The nearest integer, halves upward.
int AnimRound(double v);
// "Arial" of `height` pixels, normal weight (or `weight`), ANSI, Swiss.
HFONT AnimArialFont(int height, int weight = 400, int escapement = 0);
void AnimFillRect(HDC dc, const RECT& r, COLORREF colour);
// Text at (x, y) with the alignment given.
void AnimTextOut(HDC dc, int x, int y, UINT align, const CString& text);

// A number for a label: from 100,000 below 1,000,000 as thousands with
// "K", below 1,000,000,000 as millions with "M", from there on as
// thousands of millions with "B", each with `precision` decimals; anything
// else as the number itself.
CString AnimNumberLabel(double x, int precision);

// Shows dial AND needle, pixel by pixel, at (x, y) of `target` (the parts
// of either layer in white show the other): NOT(NOT dial OR NOT needle).
void AnimCombineLayers(HDC target, int x, int y, const anim_layer& dial, const anim_layer& needle);
// The dial needle: a closed polygon from the tip at radius `r` and angle
// `n` (radians from straight up, clockwise) to the two base points at
// half-width `w` either side of the centre, filled and outlined in
// `colour` with a pen of `thickness`; then the hub of radius `hub` over it
// in the context's own pen and brush.
void AnimDrawNeedle(HDC dc, int cx, int cy, int r, int w, double n, COLORREF colour, int thickness, int hub);
// The hub of a dial: a disc of radius `hub` in `colour`.
void AnimDrawHub(HDC dc, int cx, int cy, int hub, COLORREF colour);
// A tick from radius `outer` in to radius `inner` at angle `t` (radians
// from straight up, clockwise), in the current pen.
void AnimDrawTick(HDC dc, int cx, int cy, int outer, int inner, double t);
