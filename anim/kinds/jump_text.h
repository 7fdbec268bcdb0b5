#pragma once
// "Text": one of several messages according to the value. Each entry
// (CJumpText) has a text, a value range, colours, a font and an alignment;
// the text of the last entry whose range holds the value is drawn.
#include <cstdint>

#include "common/anim_base.h"
#include "platform/framework/afx_typed_array.h"

class CJumpText : public CObject {
  DECLARE_SERIAL(CJumpText)

 public:
  CJumpText();
  void Serialize(CArchive& ar) override;
  // A new entry with every field of this one.
  CJumpText* Copy() const;

  COLORREF m_crBackground = RGB(255, 255, 255);
  COLORREF m_crText = RGB(0, 0, 0);
  LOGFONTW m_font{};
  CString m_strText = u"Enter Text Here";
  double m_dMin = 0.0;
  double m_dMax = 10.0;
  int m_nAlignment = 0;  // centre left, centre centre, centre right, top left, top right, bottom left, bottom right
};

using CJumpTextArray = CTypedPtrArray<CObArray, CJumpText*>;

class CAnimJumpText : public CAnimBase {
 public:
  ~CAnimJumpText() override;
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  void GetSize(int* width, int* height) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  // Replaces the entries (taking ownership of the new ones).
  void TakeEntries(CJumpTextArray& entries);
  void DeleteEntries();

  int m_nSpare = 0;
  int m_nCurrent = 1;
  float m_fValue = 0.0f;
  RECT m_rcSize{};
  int m_nReserved = 0;
  CJumpTextArray m_entries;
};

// The alignments' names in the page's order.
const char16_t* JumpTextAlignmentName(int index);
