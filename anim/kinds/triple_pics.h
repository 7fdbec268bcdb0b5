#pragma once
// "Graphic Triple Trigger": one picture out of a set chosen by the value:
// four value ranges decide which picture shows, from eight built-in sets of
// three (traffic lights, faces, bulbs, glowing squares) or, with custom
// pictures, from one picture file per range.
#include <vector>

#include "anim/dib.h"
#include "common/anim_base.h"

class CAnimPics : public CAnimBase {
 public:
  struct CAnimPicInfo {
    double m_dMin = 0.0;
    double m_dMax = 0.0;
    CString m_strPicture;
    CString m_strMaxParam;
    CString m_strMinParam;
  };
  struct picture_set {
    const char16_t* name;
    int pictures[3];
    bool offered;  // listed on the page
  };
  static const picture_set* PictureSets(int* count);
  static constexpr int placeholder = 434;

  CAnimPics();
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  void GetSize(int* width, int* height) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  int m_bReload = 1;
  CDIB m_picture;
  double m_dCurrent = 0.0;
  int m_nPicture = placeholder;
  int m_nPreviousPicture = placeholder;
  int m_bPictureChanged = 1;
  int m_bUseParams = 0;
  std::vector<CAnimPicInfo> m_ranges = std::vector<CAnimPicInfo>(4);
  int m_nCustomIndex = 1;
  int m_nLoadedCustomIndex = 1;
  int m_nSpare = 0;
  int m_bCustomToLoad = 1;
  int m_bRefreshEachUpdate = 0;
  int m_bUseCustom = 0;
  COLORREF m_crTransparent = RGB(255, 255, 255);
  int m_bUseTransparent = 1;
  CWnd* m_pHost = nullptr;
};
