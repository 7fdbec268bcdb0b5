#pragma once
// Requests of other libraries about one control by its ID: the sum-group
// links and the property verbs (CommandProc code 120).
#include <cstdint>

#include "common/control_records.h"

class CControlDocument;

// Sub-codes: 0 set the sum mode (pList) and owner (pData), 1 read them, 2
// the group's size and owner, 3 remove pList from the group, 6 and 7 the
// control's property verbs with the request, 8 whether the control exists.
// The control is request->nCode, looked up on `doc` and then on the mini
// screens. -1 without a document or for an unknown sub-code; a missing
// control gives 0 for sub-code 8, else -1.
int ControlLinkCommand(CControlDocument* doc, intptr_t sub, GENERALCONTAINER* request);
