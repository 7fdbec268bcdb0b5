#pragma once
// The dialogs of the Graph, engine application, engine tool, XCommand,
// Link, Multimedia, Network, Table and Linked Control commands.
#include "prop/pages/base_page.h"

// The dialog of one of these types; null for any other.
CBaseCmdDlg* MakeMoreCommandDialog(const COMMAND& command, CWnd* parent);
