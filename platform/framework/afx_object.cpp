// CObject, CRuntimeClass and the one registry of classes by name.
#include "platform/framework/afx_object.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/unicode.h"

namespace {

struct class_registry {
  std::mutex lock;
  // Every class registered, in order. Every library registers all its
  // classes as it loads and most programs never look one up by name, so the
  // index by name is made at the first look-up and kept from then on.
  std::vector<const CRuntimeClass*> registered;
  bool indexed = false;
  // Every class registered under a name, the latest last.
  std::unordered_map<std::string, std::vector<const CRuntimeClass*>> by_name;

  void index() {
    if (indexed) return;
    for (const CRuntimeClass* cls : registered) by_name[cls->m_lpszClassName].push_back(cls);
    indexed = true;
  }
};

// Never destroyed: libraries unregister from static destructors, which may
// run after this file's own statics are gone.
class_registry& registry() {
  static class_registry* r = new class_registry;
  return *r;
}

const AFX_CLASSINIT afx_init_CObject(&CObject::classCObject);

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), AFX_NO_SCHEMA, nullptr,
                                             nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  if (!base) return false;
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return true;
  return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name) {
  if (!name) return nullptr;
  auto& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  r.index();
  const auto it = r.by_name.find(name);
  return it == r.by_name.end() || it->second.empty() ? nullptr : it->second.back();
}

const CRuntimeClass* CRuntimeClass::FromName(const char16_t* name) {
  return name ? FromName(plat_utf16_to_utf8(plat_wview(name)).c_str()) : nullptr;
}

CObject* CRuntimeClass::CreateObject(const char* name) {
  const CRuntimeClass* cls = FromName(name);
  return cls ? cls->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(const char16_t* name) {
  const CRuntimeClass* cls = FromName(name);
  return cls ? cls->CreateObject() : nullptr;
}

void AfxRegisterClass(const CRuntimeClass* cls) {
  if (!cls || !cls->m_lpszClassName) return;
  auto& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  r.registered.push_back(cls);
  if (r.indexed) r.by_name[cls->m_lpszClassName].push_back(cls);
}

void AfxUnregisterClass(const CRuntimeClass* cls) {
  if (!cls || !cls->m_lpszClassName) return;
  auto& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  const auto in_order = std::find(r.registered.rbegin(), r.registered.rend(), cls);
  if (in_order != r.registered.rend()) r.registered.erase(std::next(in_order).base());
  if (!r.indexed) return;
  const auto it = r.by_name.find(cls->m_lpszClassName);
  if (it == r.by_name.end()) return;
  auto& list = it->second;
  const auto found = std::find(list.rbegin(), list.rend(), cls);
  if (found != list.rend()) list.erase(std::next(found).base());
  if (list.empty()) r.by_name.erase(it);
}

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* cls) : m_class(cls) { AfxRegisterClass(cls); }

AFX_CLASSINIT::~AFX_CLASSINIT() { AfxUnregisterClass(m_class); }
