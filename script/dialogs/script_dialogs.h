#pragma once
// The scripts' two small dialogs: the input box that asks for one line of
// text, and the modeless please-wait notice shown while a script works.
#include "platform/framework/afx.h"

class CWnd;

// Runs the input box modally: what was typed after OK, `value` unchanged
// after Cancel.
CString ScriptInputBox(CWnd* parent, const CString& prompt, const CString& caption, const CString& value);

// Shows a please-wait notice with `message` and paints it at once; the
// caller deletes it to remove it. Null when it could not be made.
CWnd* ScriptPleaseWaitShow(const CString& message);
// Puts a new message into a shown notice and paints it at once.
void ScriptPleaseWaitSetText(CWnd* notice, const CString& message);

// The common file dialog (open or save) owned by the main window, with the
// read-only box hidden and a question before overwriting; `filter` is
// written as "text|pattern|...||". The chosen path, empty after Cancel.
CString ScriptFileDialog(bool open, const CString& title, const CString& extension, const CString& name,
                         const CString& filter, const CString& folder);
