#include "prop/draw/draw_obj_dlg.h"

int RunDrawObjectDialog(int*, COLORREF*, COLORREF*, int*) { return IDCANCEL; }
