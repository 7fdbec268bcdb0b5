#pragma once
// The control command interpreter: text verbs of XCommands that act on the
// screen, the project or another control, and the Graph and Table commands
// addressed to a control by its ID.
#include "common/control_records.h"
#include "platform/framework/afxwin.h"

class CControl;

int ExecuteControlCommand(const CString& text, CControl* issuer);
int ExecuteGraphCommand(const COMMAND& command, CWnd* view, BOOL temporary, const CString& extra);
int ExecuteTableCommand(const COMMAND& command, CWnd* view, BOOL temporary, const CString& extra);
int AssignStringVariable(const CString& text);
// "Copy From Clipboard": the values of a clipboard text (cleaned as the
// verb does), at most 100000.
int ReadClipboardValues(const CString& text, CArray<float, float>* values);
// Whether an address may be handed to the shell (http, https, mailto).
bool IsOpenableAddress(const CString& address);
