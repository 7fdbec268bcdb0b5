#pragma once
// "Trevik Tool": the engine tool view's tool (one of the engine's workbench
// tools, or one of the model's custom graphs) and the variable it shows.
#include "prop/pages/base_page.h"

struct PROP_TOOLVIEW;

class CPropWBGraph : public CBasePage {
 public:
  CPropWBGraph() : CBasePage(162) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  // The tools of the record's kind into the list, the record's tool chosen
  // (the first tool when it names none of them).
  void FillToolList(PROP_TOOLVIEW* record);
};
