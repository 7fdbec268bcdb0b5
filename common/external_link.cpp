// Binding an external-link library's entry points by name.
#include "common/external_link.h"

#include <string>

namespace {

FARPROC find(HMODULE library, const char* name) { return GetProcAddress(library, name); }

// Under "EXDLL_<name>", else under the plain name.
FARPROC find_either(HMODULE library, const char* name) {
  // For "Command" this tries "EXDLL_Command" first, so a prefixed export wins when a library has
  // both.
  const std::string prefixed = std::string("EXDLL_") + name;
  if (FARPROC entry = find(library, prefixed.c_str())) return entry;
  return find(library, name);
}

// T comes from the slot, so each field is cast to its own declared type. The cast checks nothing:
// a wrong signature shows up only when the entry is called.
template <typename T>
void bind(HMODULE library, const char* name, T* slot) {
  *slot = reinterpret_cast<T>(find_either(library, name));
}

}  // namespace

// The table is cleared first, so a null library or a second binding leaves no address of an
// earlier library behind.
void external_link_bind(HMODULE library, external_link_entries* e) {
  *e = {};
  if (!library) return;
  bind(library, "RequestInfoFromArray_SXD", &e->RequestInfoFromArray_SXD);
  bind(library, "RequestInfoFromArray_XD", &e->RequestInfoFromArray_XD);
  bind(library, "UpdateArray_SXD", &e->UpdateArray_SXD);
  bind(library, "UpdateArray_XD", &e->UpdateArray_XD);
  bind(library, "Command", &e->Command);
  bind(library, "CreateEmbeddedObject", &e->CreateEmbeddedObject);
  bind(library, "Destroy", &e->Destroy);
  bind(library, "RequestInfo", &e->RequestInfo);
  bind(library, "RequestInfoSS", &e->RequestInfoSS);
  bind(library, "OnGetFocus", &e->OnGetFocus);
  bind(library, "OnLoseFocus", &e->OnLoseFocus);
  bind(library, "OnResizeEmbeddedObject", &e->OnResizeEmbeddedObject);
  bind(library, "SendString", &e->SendString);
  bind(library, "Update", &e->Update);
  bind(library, "UpdateSS", &e->UpdateSS);
  // Some libraries name their object's end after the object.
  if (!e->Destroy) e->Destroy = find(library, "DestroyEmbeddedObject");
}

// Destroy is tested after its last fallback name was tried, so call this after external_link_bind.
// Load depends on it: Create calls CreateEmbeddedObject without a null test.
bool external_link_complete(const external_link_entries& e) {
  return e.CreateEmbeddedObject && e.Destroy && e.OnResizeEmbeddedObject;
}
