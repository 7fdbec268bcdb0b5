#pragma once
// A small class hierarchy for the object and archive tests: CCircle and
// CSquare derive from CShape. CCircle's schema is versionable (2; schema 1
// had no radius); a CSquare may point at another object it does not own.
#include <vector>

#include "platform/framework/afx.h"

class CShape : public CObject {
  DECLARE_SERIAL(CShape)
 public:
  void Serialize(CArchive& ar) override;
  int m_id = 0;
};

class CCircle : public CShape {
  DECLARE_SERIAL(CCircle)
 public:
  void Serialize(CArchive& ar) override;
  float m_radius = -1;
  // The schema each loaded circle saw.
  static std::vector<UINT> schemas_seen;
};

class CSquare : public CShape {
  DECLARE_SERIAL(CSquare)
 public:
  void Serialize(CArchive& ar) override;
  WORD m_side = 0;
  CObject* m_link = nullptr;
};

// A class that cannot be stored.
class CScratch : public CObject {
  DECLARE_DYNAMIC(CScratch)
};
