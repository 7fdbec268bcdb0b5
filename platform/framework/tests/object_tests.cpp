// Run-time classes, the registry by name, and library load and unload.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/framework/tests/shapes.h"

namespace {

TEST(CRuntimeClass, DerivationAndCreation) {
  EXPECT_TRUE(RUNTIME_CLASS(CCircle)->IsDerivedFrom(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(RUNTIME_CLASS(CCircle)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(RUNTIME_CLASS(CCircle)->IsDerivedFrom(RUNTIME_CLASS(CSquare)));
  EXPECT_FALSE(RUNTIME_CLASS(CShape)->IsDerivedFrom(RUNTIME_CLASS(CCircle)));
  EXPECT_FALSE(RUNTIME_CLASS(CShape)->IsDerivedFrom(nullptr));

  // CreateObject hands back a heap object that the caller must delete, so the unique_ptr takes it
  // at once.
  std::unique_ptr<CObject> made(CRuntimeClass::CreateObject(u"CSquare"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CSquare));
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, made.get()), nullptr);
  EXPECT_NE(DYNAMIC_DOWNCAST(CShape, made.get()), nullptr);

  // The stored schema is the number combined with the VERSIONABLE_SCHEMA flag, so a comparison
  // with plain 2 would fail.
  EXPECT_EQ(CRuntimeClass::FromName("CCircle")->m_wSchema, VERSIONABLE_SCHEMA | 2);
  EXPECT_EQ(CRuntimeClass::FromName("ccircle"), nullptr);  // names keep their case
  EXPECT_EQ(CRuntimeClass::FromName("CScratch")->CreateObject(), nullptr);  // no factory
  EXPECT_FALSE(RUNTIME_CLASS(CScratch)->IsSerializable());
  EXPECT_NE(CRuntimeClass::FromName("CStringArray"), nullptr);  // the framework's own
}

TEST(CRuntimeClass, LatestRegistrationAnswersUntilItLeaves) {
  // Both records are static because the registry answers with their addresses. They share a name
  // and differ in schema, 1 against 2.
  static const CRuntimeClass first = {"CTwice", 8, 1, nullptr, RUNTIME_CLASS(CObject)};
  static const CRuntimeClass second = {"CTwice", 8, 2, nullptr, RUNTIME_CLASS(CObject)};
  EXPECT_EQ(CRuntimeClass::FromName("CTwice"), nullptr);
  {
    // A registration lasts as long as its AFX_CLASSINIT object. The nested scopes make b leave
    // before a, so lookups give null, first, second, first, null.
    AFX_CLASSINIT a(&first);
    {
      AFX_CLASSINIT b(&second);
      EXPECT_EQ(CRuntimeClass::FromName("CTwice"), &second);
    }
    EXPECT_EQ(CRuntimeClass::FromName("CTwice"), &first);
  }
  EXPECT_EQ(CRuntimeClass::FromName("CTwice"), nullptr);
}

// readlink adds no terminator, so the string is built from the returned length; a failure gives an
// empty folder. "/out/tests" becomes "/out/", with the slash kept for appending a file name.
std::string own_folder() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
  return exe.substr(0, exe.rfind('/') + 1);
}

TEST(CRuntimeClass, LibraryClassesComeAndGoWithTheLibrary) {
  EXPECT_EQ(CRuntimeClass::FromName("CPluginThing"), nullptr);
  void* lib = dlopen((own_folder() + "libFrameworkPluginClass.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  const CRuntimeClass* cls = CRuntimeClass::FromName("CPluginThing");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->m_wSchema, 7u);
  // The object goes before dlclose because its destructor code lives in the library. cls must not
  // be used after the unload either.
  delete cls->CreateObject();
  dlclose(lib);
  EXPECT_EQ(CRuntimeClass::FromName("CPluginThing"), nullptr);
}

}  // namespace
