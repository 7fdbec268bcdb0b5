// The pseudo-modules of the system libraries whose functions this layer
// provides, registered when the layer loads: code that looks a function up
// by name ("MonitorFromWindow" in "USER32") finds ours.
#include "platform/loader/loader.h"
#include "platform/win32/monitors.h"

namespace {

template <class F>
void* address_of(F* f) {
  return reinterpret_cast<void*>(f);
}

const bool registered = [] {
  plat_register_pseudo_module("USER32", {
                                            {"MonitorFromWindow", address_of(&MonitorFromWindow)},
                                            {"MonitorFromRect", address_of(&MonitorFromRect)},
                                            {"MonitorFromPoint", address_of(&MonitorFromPoint)},
                                            {"GetMonitorInfoW", address_of(&GetMonitorInfoW)},
                                            {"EnumDisplayMonitors", address_of(&EnumDisplayMonitors)},
                                            {"EnumDisplayDevicesW", address_of(&EnumDisplayDevicesW)},
                                        });
  return true;
}();

}  // namespace
