// Registration of the message box class (to be filled in).
#include "platform/controls/common/control_registry.h"

void plat_register_message_box_class() {}
