// The callback outside libraries call back into Delvo with (see
// delvo_base.h): requests by type, value and run requests by kind.
#include "engine/foundation/na_value.h"
#include "platform/framework/afxwin.h"
#include "ui/core/delvo_base.h"
#include "ui/core/project.h"

namespace {

using link_fn4 = int (*)(intptr_t, intptr_t, intptr_t, intptr_t);
using link_fn2 = int (*)(intptr_t, intptr_t);
using link_fn1 = int (*)(intptr_t);
using link_update_fn = int (*)(intptr_t, float);
using link_update_ss_fn = int (*)(intptr_t, intptr_t, intptr_t, float);
using link_update_sxd_fn = int (*)(intptr_t, float, intptr_t, intptr_t);

int forward_to_link(int type, const char16_t* name, intptr_t x3, intptr_t x4, intptr_t x5, intptr_t x6) {
  CProject* project = CProject::Instance();
  CProjectLink* link = name ? project->FindExternalLink(name) : nullptr;
  if (!link) return -1;
  const external_link_entries& e = link->entries;
  try {
    switch (type) {
      case 3: return e.Command ? reinterpret_cast<link_fn1>(e.Command)(x3) : -1;
      case 4: return e.RequestInfoFromArray_XD ? reinterpret_cast<link_fn4>(e.RequestInfoFromArray_XD)(x3, x4, x5, x6) : -1;
      case 5: return e.RequestInfo ? reinterpret_cast<link_fn2>(e.RequestInfo)(x3, x4) : -1;
      case 6: return e.UpdateArray_XD ? reinterpret_cast<link_fn4>(e.UpdateArray_XD)(x3, x4, x5, x6) : -1;
      case 11:
        return e.RequestInfoFromArray_SXD ? reinterpret_cast<link_fn4>(e.RequestInfoFromArray_SXD)(x3, x4, x5, x6) : -1;
      case 12:
        if (!e.UpdateArray_SXD || !x4) return -1;
        return reinterpret_cast<link_update_sxd_fn>(e.UpdateArray_SXD)(x3, *reinterpret_cast<float*>(x4), x5, x6);
      case 14:
        return e.Update ? reinterpret_cast<link_update_fn>(e.Update)(x3, float(uint32_t(x4))) : -1;
      case 15:
        return e.UpdateSS ? reinterpret_cast<link_update_ss_fn>(e.UpdateSS)(x3, x4, x5, float(uint32_t(x6))) : -1;
      case 16: return e.RequestInfoSS ? reinterpret_cast<link_fn4>(e.RequestInfoSS)(x3, x4, x5, x6) : -1;
      case 23: return e.SendString ? reinterpret_cast<link_fn2>(e.SendString)(x3, x4) : -1;
    }
  } catch (...) {
  }
  return -1;
}

}  // namespace

int ScriptRequest(const char16_t* text, int kind, float* value) {
  CDelvoBase* core = DelvoCore();
  if (!core) return -1;
  switch (kind) {
    case 0: return core->DispatchCommand(7, 0, const_cast<char16_t*>(text));
    case 1:
    case 2: return core->DispatchCommand(5, 1, nullptr);
    case 3: return core->DispatchCommand(5, 2, nullptr);
    case 4: return core->DispatchCommand(5, 3, nullptr);
    case 5: return core->DispatchCommand(0, 0, nullptr);
    case 6: {
      DELVOVALUE record;
      record.strName = text ? text : u"";
      record.fValue = na_value();
      const int r = core->DispatchCommand(107, reinterpret_cast<intptr_t>(&record), nullptr);
      if (value) *value = record.fValue;
      return r;
    }
    case 7: {
      if (!value) return -1;
      DELVOVALUE record;
      record.strName = text ? text : u"";
      record.fValue = *value;
      return core->DispatchCommand(108, reinterpret_cast<intptr_t>(&record), nullptr);
    }
    default: return -1;
  }
}

int ScriptCallback(intptr_t type, intptr_t link_name, intptr_t third, intptr_t fourth, intptr_t fifth,
                   intptr_t sixth, intptr_t, intptr_t, intptr_t, intptr_t) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (type < 1 || type > 24) return -1;
  CDelvoBase* core = DelvoCore();
  auto* name = reinterpret_cast<const char16_t*>(link_name);
  try {
    switch (type) {
      case 1:
      case 22: return 1;
      case 2: return name && CProject::Instance()->FindExternalLink(name) ? 1 : 0;
      case 3: case 4: case 5: case 6: case 11: case 12: case 14: case 15: case 16: case 23:
        return forward_to_link(int(type), name, third, fourth, fifth, sixth);
      case 7: return core ? core->DispatchCommand(106, 100, reinterpret_cast<void*>(third)) : -1;
      case 8: return core ? core->DispatchCommand(106, 101, reinterpret_cast<void*>(third)) : -1;
      case 9:
        return ScriptRequest(reinterpret_cast<const char16_t*>(third), int(link_name), reinterpret_cast<float*>(fourth));
      case 10: return core ? core->DispatchCommand(106, 103, nullptr) : -1;
      case 18: return core ? core->DispatchCommand(106, 105, reinterpret_cast<void*>(third)) : -1;
      case 19: return core ? core->DispatchCommand(106, 104, nullptr) : -1;
      case 20: return core ? core->DispatchCommand(106, 102, reinterpret_cast<void*>(third)) : -1;
      default: return -1;
    }
  } catch (...) {
    return -1;
  }
}
