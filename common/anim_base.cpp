/*
 * Gives animation objects their shared defaults: drawing, sizing and value setting do nothing,
 * while cloning and archiving fall back on the data-source fields. Copying carries eight of those
 * fields, but the archive record holds only four. The NA functions work on a float's bits.
 */
#include "common/anim_base.h"

#include <cstring>

CAnimBase* CAnimBase::Clone(CAnimBase* target) {
  if (target) CopyBaseTo(target);
  return target;
}

void CAnimBase::Release() { delete this; }

void CAnimBase::Draw(CDC*, CWnd*) {}

void CAnimBase::Serialize(CArchive& ar) { SerializeBase(ar); }

void CAnimBase::GetSize(int*, int*) {}

int CAnimBase::EditProperties(CWnd*) { return 1; }

void CAnimBase::SetValue(float, CString*) {}

void CAnimBase::CopyBaseTo(CAnimBase* target) const {
  target->m_fValue1 = m_fValue1;
  target->m_fValue2 = m_fValue2;
  target->m_fCurrent = m_fCurrent;
  target->m_fValue4 = m_fValue4;
  target->m_bUseRunValue = m_bUseRunValue;
  target->m_nTimeChoice = m_nTimeChoice;
  target->m_fDisplayTime = m_fDisplayTime;
  target->m_bTimeFromEngine = m_bTimeFromEngine;
}

void CAnimBase::SerializeBase(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(1) << int32_t(m_bUseRunValue) << int32_t(m_bTimeFromEngine) << m_fDisplayTime
       << int32_t(m_nTimeChoice);
    return;
  }
  // The version is not looked at: every version holds the same four fields.
  int32_t version = 0, use = 0, from_engine = 0, choice = 0;
  float time = 0.0f;
  // Reads in the order written above, and into locals first, so an archive exception part way
  // leaves the object unchanged.
  ar >> version >> use >> from_engine >> time >> choice;
  m_bUseRunValue = use;
  m_bTimeFromEngine = from_engine;
  m_fDisplayTime = time;
  m_nTimeChoice = choice;
}

// The marker is an ordinary finite float, -2^110, not a NaN, so arithmetic on it gives
// plain-looking numbers: test before calculating.
bool AnimIsNA(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == 0xF6800000u;
}

float AnimNA() {
  const uint32_t bits = 0xF6800000u;
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
