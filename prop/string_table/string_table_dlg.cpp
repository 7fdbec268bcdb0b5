#include "prop/string_table/string_table_dlg.h"

int RunStringTableEditor() { return IDCANCEL; }
