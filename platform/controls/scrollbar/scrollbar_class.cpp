// Registration of the class (to be filled in).
#include "platform/controls/common/control_registry.h"

void plat_register_scrollbar_class() {}
