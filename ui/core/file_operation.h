#pragma once
// File and folder operations for scripts, the property editor and the
// plug-ins (CommandProc code 117), and the small text and number helpers of
// the host interface.
#include "platform/framework/afx.h"
#include "platform/win32/logfont_narrow.h"
#include "platform/win32/window.h"

struct GENERALCONTAINER;

// Sub-codes: 1 copy files, 2 delete files, 3 delete a folder tree, 8 create
// a folder, 9 move, 10 rename files, 11 remove an empty folder, 13 copy
// with folders, 14 read a whole file; the paths are string objects in
// pData (first) and pName (second). An operation that would change a file
// or folder outside the project's folders (for a package, outside the folder
// it was unpacked into) asks first in the host's window, whoever called;
// nobody there to answer is No, and the operation returns 0.
//
// Sub-code 14 puts the byte count into nCode and the address of a block
// holding the bytes into pName, from the package or the project's folders
// alike, always from one allocator: the caller frees it with
// FreeFileOperationBuffer and nothing else.
int FileOperation(int sub, GENERALCONTAINER* request);
void FreeFileOperationBuffer(void* buffer);

// The text with every occurrence of `search` (case ignored) replaced;
// searching goes on after each replacement.
void ReplaceNoCaseScan(CString& out, const CString& text, const CString& search, const CString& replacement);
int FindNoCase(const CString* text, const CString& search);
// The first index from `start` where `c` stands outside double quotes, or
// -1; the reverse form searches from the end.
// The shared records' one (common/delvo_utilities.cpp).
int FindCharOutsideQuotes(const CString* text, int start, char16_t c);
int ReverseFindCharOutsideQuotes(CString text, char16_t c);
LRESULT SendListItemData(HWND window, int index, LPARAM value);
float AbsFloat(float value);
float RandomBetween(float a, float b);
void SortFloats(float* values, int count);
int CopyStringArray(const CStringArray& source, CStringArray& target);
// The narrow font record into the wide one: the numeric fields as they are,
// the face name (UTF-8, up to its zero byte or the field's end) converted
// and terminated, cut to the wide field. 1.
int ConvertFontRecord(const LOGFONTA* narrow, LOGFONTW* wide);
// CommandProc for callers that pass an object first (the object is not
// used).
int CommandProcForwarder(void* object, int code, intptr_t sub_code, void* data);
