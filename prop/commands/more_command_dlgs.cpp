#include "prop/commands/more_command_dlgs.h"

CBaseCmdDlg* MakeMoreCommandDialog(const COMMAND&, CWnd*) { return nullptr; }
