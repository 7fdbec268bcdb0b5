#pragma once
// Font descriptions in the kinds' records, and the check that a picked file
// exists.
#include "platform/framework/afxwin.h"

// The stored form: height, width, escapement, orientation, weight (int32
// each), the eight byte fields, then the face name as an archive string.
void WriteLogFont(CArchive& ar, const LOGFONTW& font);
// Reads the stored form; a longer face name keeps its first 31 characters.
void ReadLogFont(CArchive& ar, LOGFONTW& font);
// Every field, the face name included; 1.
int CopyLogFont(const LOGFONTW& source, LOGFONTW& target);
// Whether `file` exists; when it does not and `report` is 1, a message box
// says "Invalid File : '<name>'".
bool CheckFileValid(const char16_t* file, int report);
