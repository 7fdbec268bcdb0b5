#pragma once
// Services that act on a screen as a whole: the update notification that
// tells every control of a screen (and of the open mini screens) about a
// change, sum groups of sliders kept to one total, the completion of a
// variable name with its subscript ranges, the design-mode control menu
// and the skipping of typed values a newer writer may have stored.
#include "common/archive_values.h"
#include "platform/framework/afxwin.h"

class CControl;
class CControlsArray;
class CControlDocument;
class CControlView;

// Update notification codes.
constexpr int NOTIFY_VALUE_CHANGED = 101;
constexpr int NOTIFY_REFRESH_SELF = 102;
constexpr int NOTIFY_REFRESH_ALL = 103;

// Codes 101 and 103 reach every control of the screen but the sender (of
// type `filter`, or any with 0) as 102, then the mini screens as 101. 1.
int NotifyAllControls(CControl* sender, int code, int filter, CControlDocument* doc, CControlView* view);
// Keeps a sum group's sliders at the owner's limit after `changed` moved.
// 1, or -1 when the owner is not found.
int RebalanceSumGroup(CControl* changed, BOOL is_owner);
// Members of every owner (sum mode 2) of `list` become mode 3 with that
// owner's ID.
void LinkSumGroups(CControlDocument* doc, CControlsArray* list);
// Completes `text` with its subscript ranges into *name; 0, or the
// engine's answer.
int AppendSubscriptRanges(CString* name, const CString& text);
// The design menu (menu 130, first pop-up) at a point in screen
// coordinates; the control's view receives its commands.
void ShowControlMenu(CPoint point, CWnd* window);
