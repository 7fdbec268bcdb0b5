#pragma once
// CTGraph: the class under which early screen files stored graph controls.
// Reading such a record makes one; nothing else does. It is a CGraphObj in
// every respect but its oldest records, and it is saved in CGraphObj's
// current form under its own class name, so it keeps loading as a CTGraph.
#include "ui/graphs/graph_obj.h"

class CTGraph : public CGraphObj {
  DECLARE_SERIAL(CTGraph)

 public:
  CTGraph() = default;
  int OnControlProc(int, void*) override { return 0; }
  // Records of file version 19 and below.
  void SerializeLegacy(CArchive& ar) override;
};
