#pragma once
// CDIB: a picture of the animation kinds (a bitmap with a palette made for
// it), from a picture file through the main library or from the plug-in's
// own bitmaps; drawn as it is or with one colour left transparent.
#include "platform/framework/afxwin.h"

class CDIB : public CBitmap {
 public:
  CDIB() = default;
  ~CDIB() override;

  // Through the main library (which looks in the project's folders and
  // reads every supported picture type): 1 when a picture came back.
  int LoadImageFile(const char16_t* file, CDC* dc);
  // The same, answering the bitmap now held (null for none).
  HBITMAP LoadImageHandle(const char16_t* file, CDC* dc);
  // Bitmap `id` of the plug-in's resources: 1 when loaded.
  int LoadResourceBitmap(UINT id, CDC* dc);
  int GetWidth() const;
  int GetHeight() const;
  // The bitmap and its palette go.
  void DeleteObject();
  // The whole picture unchanged at (x, y) with its palette; 0 without one.
  BOOL Draw(CDC* dc, int x, int y);
  // The picture at (x, y) leaving the pixels of `transparent` unpainted.
  void DrawTransparent(CDC* dc, CWnd* host, int x, int y, COLORREF transparent);

  CPalette m_palette;

 private:
  void BuildPalette(CDC* dc);
};
