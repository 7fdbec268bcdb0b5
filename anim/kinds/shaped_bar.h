#pragma once
// "Custom Shaped Bar": a bar whose outline is the shape of a bitmap the
// user chose. The control's window is cut to the picture's shape (every
// pixel not of the colour not to be filled), and the part of the shape for
// the value is filled from one edge with a solid colour or a gradient; the
// outline can be embossed. The picture only lends its shape.
#include "anim/dib.h"
#include "common/anim_base.h"

class CSuperProgressCtrl : public CAnimBase {
 public:
  CSuperProgressCtrl();
  ~CSuperProgressCtrl() override;
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  void GetSize(int* width, int* height) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  // The bounds in force.
  void Bounds(int* lower, int* upper) const;
  // The fill style for an orientation (0-3) and the gradient flag, and the
  // orientation of a style (-1 when it does not agree with the flag).
  static int StyleOf(int orientation, int gradient);
  static int OrientationOf(int style, int gradient);
  // The picture's shape: its pixels not of `outside`, and the window's
  // region, each of the shape's rectangles grown by one pixel; false
  // without a picture.
  static bool BuildShape(HBITMAP picture, COLORREF outside, HRGN* shape, HRGN* window);

  int m_nMin = 0;
  int m_nMax = 200;
  int m_nPosition = 0;
  COLORREF m_crStart = RGB(0, 0, 255);
  COLORREF m_crEnd = RGB(0, 0, 25);
  COLORREF m_crNotFilled = RGB(255, 255, 255);
  COLORREF m_crBackground = 0;
  int m_nFillStyle = 2;
  int m_bEmboss = 1;
  int m_bRebuild = 1;
  CString m_strPictureName;
  CString m_strPicturePath;
  int m_bUseGradient = 0;
  CDIB m_picture;
  int m_bUseParams = 0;
  CString m_strMinParam;
  CString m_strMaxParam;
  HBITMAP m_hPicture = nullptr;  // the picture's own (owned by m_picture)
  HRGN m_hShape = nullptr;       // owned

 private:
  void Fill(HDC dc, int W, int H, int d, int span) const;
  void Emboss(HDC dc) const;
};
