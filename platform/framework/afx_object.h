#pragma once
// CObject and run-time classes. Each class that takes part has one
// CRuntimeClass record (name, schema, base, factory) made by the
// DECLARE_/IMPLEMENT_ macros. Every record is entered into one registry by
// name when its library loads (a static registrar object) and taken out
// when the library unloads, so an archive can make objects by class name
// whichever library defined them.
#include <cstddef>

#include "platform/win32/types.h"

class CArchive;
class CObject;

// Set in a class's schema: objects of other schemas load too, and the
// class's Serialize asks CArchive::GetObjectSchema which one it reads.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;
// The schema of classes that cannot be stored.
constexpr UINT AFX_NO_SCHEMA = 0xFFFF;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // AFX_NO_SCHEMA for classes that are not stored
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  // A new object of this class, or null when the class has no factory.
  CObject* CreateObject() const;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
  bool IsSerializable() const { return m_pfnCreateObject && (m_wSchema & ~VERSIONABLE_SCHEMA) != AFX_NO_SCHEMA; }

  // The registered class of that exact name (case counts), or null. When two
  // loaded libraries register one name, the one loaded last answers.
  static const CRuntimeClass* FromName(const char* name);
  static const CRuntimeClass* FromName(const char16_t* name);
  static CObject* CreateObject(const char* name);
  static CObject* CreateObject(const char16_t* name);
};

// Enters a class into the registry for the lifetime of this object: a static
// one per class lives in the library that implements the class.
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(const CRuntimeClass* cls);
  ~AFX_CLASSINIT();
  AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
  AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;
  const CRuntimeClass* m_class;
};

void AfxRegisterClass(const CRuntimeClass* cls);
void AfxUnregisterClass(const CRuntimeClass* cls);

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual void Serialize(CArchive& ar);
  bool IsKindOf(const CRuntimeClass* cls) const;
  bool IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }
  virtual void AssertValid() const {}

  static const CRuntimeClass classCObject;
  static const CRuntimeClass* GetThisClass() { return &classCObject; }

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                       \
 public:                                                                                  \
  static const CRuntimeClass class##class_name;                                           \
  static const CRuntimeClass* GetThisClass() { return &class_name::class##class_name; } \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, factory)                         \
  const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                       schema, factory, RUNTIME_CLASS(base_class_name)};  \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }         \
  static const AFX_CLASSINIT afx_init_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, AFX_NO_SCHEMA, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                 \
  CObject* class_name::CreateObject() { return new class_name; }         \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, AFX_NO_SCHEMA, \
                             class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                                    \
  CObject* class_name::CreateObject() { return new class_name; }                                 \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, static_cast<UINT>(schema), \
                             class_name::CreateObject)

// Checked down-cast: null when `object` is not of that class.
#define DYNAMIC_DOWNCAST(class_name, object) \
  (((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name))) ? static_cast<class_name*>(object) : nullptr)
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
