// A library with one stored class, to show that a library's classes are
// known by name while it is loaded and forgotten when it is unloaded.
#include "platform/framework/afx.h"

class CPluginThing : public CObject {
  DECLARE_SERIAL(CPluginThing)
};

IMPLEMENT_SERIAL(CPluginThing, CObject, 7)
