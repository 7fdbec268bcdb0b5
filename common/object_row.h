#pragma once
// The common base of the row records that graphs and tables keep in owned
// pointer arrays (graph series rows, table row definitions and format
// instructions): a framework object deleted through its base.
#include "platform/framework/afx.h"

class COBJECT_ROW : public CObject {
 public:
  ~COBJECT_ROW() override = default;
};
