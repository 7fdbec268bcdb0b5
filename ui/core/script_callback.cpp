// The callback outside libraries call back into Delvo with (see
// delvo_base.h): requests by type, value and run requests by kind.
#include "engine/foundation/na_value.h"
#include "platform/framework/afxwin.h"
#include "ui/core/delvo_base.h"
#include "ui/core/project.h"

namespace {

// A null or unknown link name gives -1, the same answer as an unhandled type.
int forward_to_link(int type, const char16_t* name, intptr_t x3, intptr_t x4, intptr_t x5, intptr_t x6) {
  CExternalDll_impl* link = name ? CProject::Instance()->FindExternalLink(name) : nullptr;
  if (!link) return -1;
  auto* p = reinterpret_cast<void*>(x3);
  const int a = int(x4), b = int(x5), c = int(x6);
  // Exceptions from the link stop here and end in the -1 below, so they do not reach the outside
  // caller.
  try {
    switch (type) {
      case 3: return link->Command(p);
      case 4: return link->RequestInfoFromArray_XD(p, a, b, c);
      case 5: return link->RequestInfo(p, a);
      case 6: return link->UpdateArray_XD(p, a, b, c);
      case 11: return link->RequestInfoFromArray_SXD(p, a, b, c);
      // For this type the fourth value is the address of floats, not a number, so a null one is
      // refused before the call.
      case 12: return x4 ? link->UpdateArray_SXD(p, reinterpret_cast<const float*>(x4), b, c) : -1;
      case 14: return link->Update(p, float(uint32_t(x4)));
      case 15: return link->UpdateSS(p, a, b, float(uint32_t(x6)));
      case 16: return link->RequestInfoSS(p, a, b, c);
      case 23: return link->SendString(p, a);
    }
  } catch (...) {
  }
  return -1;
}

}  // namespace

// A missing core or an unknown kind gives -1; otherwise the result is the command's own.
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
      // Starts as the not-available value, so the caller does not receive an uninitialised number
      // if the command sets nothing.
      record.fValue = na_value();
      // The record's address travels as an integer. The record lives on this stack frame, so it is
      // valid only during the call.
      const int r = core->DispatchCommand(107, reinterpret_cast<intptr_t>(&record), nullptr);
      if (value) *value = record.fValue;
      return r;
    }
    case 7: {
      // Writing needs a value, so null is refused; kind 6 may omit it and still get the result
      // code.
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
  // Must come before the other work, so that MFC uses this module's state while an outside library
  // is calling.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (type < 1 || type > 24) return -1;
  CDelvoBase* core = DelvoCore();
  // Only a cast: for type 9 the same argument is a request kind, and name is then not read.
  auto* name = reinterpret_cast<const char16_t*>(link_name);
  try {
    switch (type) {
      case 1:
      case 22: return 1;
      // Answers 1 or 0, so an unknown link is not reported as -1 here.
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
    // Keeps an exception from crossing into the calling library.
    return -1;
  }
}
