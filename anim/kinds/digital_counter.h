#pragma once
// "Digital Counter": the value as a row of digit pictures cut from one
// strip bitmap per style (the digits 0-9, a blank and a minus sign side by
// side). A value with more digits than cells shows every cell as a minus
// sign (it does not fit), and a negative value keeps its sign.
#include <vector>

#include "common/anim_base.h"

class CDigitST : public CAnimBase {
 public:
  CDigitST();
  ~CDigitST() override;
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  void GetSize(int* width, int* height) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  // Loads the strip of style `style` and applies `digits` (when at most
  // 10); 0 when the style has no strip (the counter then shows none).
  int LoadStyle(int style, int digits);
  // The cell of each place, left to right: 0-9 digits, 10 blank, 11 minus.
  std::vector<int> Cells() const;

  int m_nDigits = 4;
  int m_nStyle = 400;
  int m_bZeroPadding = 0;
  int m_nShown = 0;
  int m_nCellWidth = 0, m_nCellHeight = 0;

  // The styles by name and resource number.
  struct style_name {
    const char16_t* name;
    int id;
  };
  static const style_name* Styles(int* count);

 private:
  HBITMAP m_hStrip = nullptr;
};
