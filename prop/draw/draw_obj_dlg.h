#pragma once
// "Draw Object Properties": a drawn shape's fill and line.
#include "platform/framework/afxwin.h"

// Runs the dialog on the four values; writes them back only on IDOK.
int RunDrawObjectDialog(int* filled, COLORREF* fill, COLORREF* line, int* weight);
