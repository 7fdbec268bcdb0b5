// The tab order dialog (see tab_order_dialog.h).
#include "ui/controls/editor_dialogs/tab_order_dialog.h"

#include "platform/framework/afx_dataexchange.h"

CDlgSelectTabOrder::CDlgSelectTabOrder(CWnd* parent) : CDialog(IDD, parent) {}

// One exchange serves both directions, filling the field from the member and reading the number
// back.
void CDlgSelectTabOrder::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_TAB_ORDER, m_nTabOrder); }
