/*
 * Passes requests to the installed handler, or to DelvoCommandProc while none is set. The helpers
 * below go through that one function and turn a negative answer into empty text, 0 or false.
 */
#include "ui/core/host_requests.h"

#include "common/general_container.h"
#include "ui/core/command_proc.h"

namespace {

delvo_request_handler handler = nullptr;

}  // namespace

void DelvoSetRequestHandler(delvo_request_handler h) { handler = h; }

int DelvoRequest(int code, intptr_t sub, void* data) {
  if (handler) return handler(code, sub, data);
  try {
    return DelvoCommandProc(code, sub, data);
  } catch (...) {
    return -1;  // a request without a handler, as the exports answer it
  }
}

CString DelvoProjectText(int sub) {
  CString text;
  if (DelvoRequest(104, sub, &text) < 0) text.Empty();
  return text;
}

int DelvoOpenMode() {
  const int mode = DelvoRequest(104, 131, nullptr);
  return mode < 0 ? 0 : mode;
}

bool DelvoFindPackageEntry(const CString& name, CString* entry) {
  CString copy = name;
  GENERALCONTAINER request;
  // pData carries the wanted name in and the found entry out, so it is read again after the call.
  request.pData = &copy;
  if (DelvoRequest(104, 109, &request) <= 0 || !request.pData) return false;
  *entry = *static_cast<CString*>(request.pData);
  return true;
}
