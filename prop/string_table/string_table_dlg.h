#pragma once
// "String Table": the project's string table edited in a grid.
#include "platform/framework/afxwin.h"

int RunStringTableEditor();
