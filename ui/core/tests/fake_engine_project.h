// A project in a temporary folder whose model folder holds the stand-in
// general engine, made current for the core object under test.
#pragma once

#include <filesystem>
#include <string>

#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "tests/support/temp_dir.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/project.h"

namespace delvo_test {

// Copies the stand-in engine into `dir`/MODEL under the general build's name,
// resets the project to "Test.qnp" there and makes `core` current with an
// engine wrapper; answers the project.
inline CProject* use_fake_engine_project(const temp_dir& dir, CDelvoBase& core) {
  const std::string model = dir.path() + "MODEL/";
  std::filesystem::create_directories(model);
  std::filesystem::copy_file(
      plat_module_folder_of(reinterpret_cast<const void*>(&DelvoCommandProc)) + "libFakeGeneralEngine.so",
      model + "libtrvdlx32.so");
  CProject* project = CProject::Instance();
  project->Reset();
  project->strModelDir = u"MODEL";
  project->SetProjectFile(CString::FromUtf8(dir.file("Test.qnp")));
  project->PinOwnFolder(true);  // as the user's opening of the project does
  SetDelvoCore(&core);
  core.CreateEngineWrapper();
  return project;
}

}  // namespace delvo_test
