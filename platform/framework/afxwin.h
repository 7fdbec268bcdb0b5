#pragma once
// The window half of the framework in one include: module state, the
// application and threads, command targets and message maps, windows,
// dialogs and data exchange, device contexts and drawing objects, menus
// and the standard controls.
#include "platform/framework/afx.h"
#include "platform/framework/afx_cmdtarget.h"
#include "platform/framework/afx_controls.h"
#include "platform/framework/afx_dataexchange.h"
#include "platform/framework/afx_dialog.h"
#include "platform/framework/afx_gdi.h"
#include "platform/framework/afx_menu.h"
#include "platform/framework/afx_module_state.h"
#include "platform/framework/afx_winapp.h"
#include "platform/framework/afx_wnd.h"
