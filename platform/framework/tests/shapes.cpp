// The test hierarchy's run-time classes and stored forms.
#include "platform/framework/tests/shapes.h"

// Registers the test classes for run-time class checks and, for all but CScratch, for archives;
// each Serialize handles the base part first, so loading must read in the order storing wrote.
IMPLEMENT_SERIAL(CShape, CObject, 1)
IMPLEMENT_SERIAL(CCircle, CShape, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CSquare, CShape, 1)
IMPLEMENT_DYNAMIC(CScratch, CObject)

std::vector<UINT> CCircle::schemas_seen;

void CShape::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_id;
  else
    ar >> m_id;
}

void CCircle::Serialize(CArchive& ar) {
  CShape::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_radius;
    return;
  }
  const UINT schema = ar.GetObjectSchema();
  schemas_seen.push_back(schema);
  // A schema 1 record holds no radius, so m_radius keeps the value it had, -1 in a newly built
  // circle.
  if (schema >= 2) ar >> m_radius;
}

void CSquare::Serialize(CArchive& ar) {
  CShape::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_side;
    ar.WriteObject(m_link);
  } else {
    ar >> m_side;
    m_link = ar.ReadObject(nullptr);
  }
}
