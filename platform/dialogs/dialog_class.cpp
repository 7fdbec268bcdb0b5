// Registration of the dialog class (to be filled in).
#include "platform/controls/common/control_registry.h"

void plat_register_dialog_classes() {}
