#pragma once
// The sheet's first page: one centred label, "No selection" or "Linked
// Control".
#include "prop/pages/base_page.h"

class CPropNone : public CBasePage {
 public:
  CPropNone() : CBasePage(152) {}
  void SetText(const CString& text);
  const CString& Text() const { return m_strText; }
  void LoadFromRecord() override;

 private:
  CString m_strText;
};
