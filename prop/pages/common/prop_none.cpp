/*
 * Keeps the label text in a member so each load can show it again.
 */
#include "prop/pages/common/prop_none.h"

void CPropNone::SetText(const CString& text) {
  m_strText = text;
  SetItemText(1339, m_strText);
}

void CPropNone::LoadFromRecord() { SetItemText(1339, m_strText); }
