// The trust rule for native code: the file that is loaded is the file that
// was judged, whatever links, renames and name mapping put in its way, and a
// model's folder is trusted only when it is a folder of its own.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/simulation/library_trust.h"
#include "engine/simulation/run_control_library.h"
#include "engine/simulation/tests/command_test_support.h"
#include "platform/files/special_folders.h"

namespace {

namespace fs = std::filesystem;

// The library that may load (it answers version_info) and the one that must
// not (loading it marks the environment).
std::string good_library() { return engine_folder() + "libCompiledModelTest.so"; }
std::string payload_library() { return engine_folder() + "libTrustPayload.so"; }
bool payload_ran() { return getenv("DELVO_TEST_PAYLOAD_RAN") != nullptr; }

class LibraryTrustTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_TRUE(fs::exists(good_library()) && fs::exists(payload_library()))
        << "the test libraries are missing beside the test program";
    unsetenv("DELVO_TEST_PAYLOAD_RAN");
    load_test_model();
    clear_shown_messages();
  }
  void TearDown() override {
    run_command_text("SPECIAL>LOADDLL");
    unsetenv("DELVO_TEST_PAYLOAD_RAN");
    CommandTest::TearDown();
  }
};

struct folders {
  std::string trusted;    // the model's folder
  std::string untrusted;  // anywhere else
};

// SPECIAL>LOADDLL with links, renames and name mapping between the name given
// and the file: the good library loads only where it is the file judged, and
// the payload never runs.
TEST_F(LibraryTrustTest, LoadDllLoadsExactlyTheFileJudged) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  struct trust_case {
    const char* what;
    std::function<void(const folders&)> arrange;
    std::string name;  // "T/" and "E/" stand for the two folders
    int answer;        // to the question, if one comes
    bool asked;
    bool good_loaded;
    std::function<void(const folders&)> while_asked = nullptr;
  };
  const trust_case cases[] = {
      {"a link to a trusted library, a payload under the mapped name",
       [](const folders& f) {
         fs::copy_file(good_library(), f.trusted + "good.so");
         fs::create_symlink(f.trusted + "good.so", f.untrusted + "libfoo.so");
         fs::copy_file(payload_library(), f.untrusted + "liblibfoo.so");
       },
       "E/foo", 0, false, true},
      {"the same, named by its file name: the mapped name is what is judged, and refused",
       [](const folders& f) {
         fs::copy_file(good_library(), f.trusted + "good.so");
         fs::create_symlink(f.trusted + "good.so", f.untrusted + "libfoo.so");
         fs::copy_file(payload_library(), f.untrusted + "liblibfoo.so");
       },
       "E/libfoo.so", 0, true, false},
      {"the same in other letter cases",
       [](const folders& f) {
         fs::copy_file(good_library(), f.trusted + "good.so");
         fs::create_symlink(f.trusted + "good.so", f.untrusted + "LIBFOO.SO");
         fs::copy_file(payload_library(), f.untrusted + "liblibfoo.so");
       },
       "E/FOO.DLL", 0, false, true},
      {"a link to a trusted folder",
       [](const folders& f) {
         fs::copy_file(good_library(), f.trusted + "libfoo.so");
         fs::create_symlink(f.trusted, f.untrusted + "sub");
       },
       "E/sub/foo.dll", 0, false, true},
      {"a link in the trusted folder to a payload elsewhere, refused",
       [](const folders& f) {
         fs::copy_file(payload_library(), f.untrusted + "real.so");
         fs::create_symlink(f.untrusted + "real.so", f.trusted + "libfoo.so");
       },
       "foo.dll", 0, true, false},
      {"a payload renamed over the library while the user is asked",
       [](const folders& f) {
         fs::copy_file(good_library(), f.untrusted + "libfoo.so");
         fs::copy_file(payload_library(), f.untrusted + "payload.so");
       },
       "E/foo.dll", 1, true, false,
       [](const folders& f) { fs::rename(f.untrusted + "payload.so", f.untrusted + "libfoo.so"); }},
      {"a link swapped in for the library while the user is asked",
       [](const folders& f) {
         fs::copy_file(good_library(), f.untrusted + "libfoo.so");
         fs::copy_file(payload_library(), f.untrusted + "payload.so");
       },
       "E/foo.dll", 1, true, false,
       [](const folders& f) {
         fs::remove(f.untrusted + "libfoo.so");
         fs::create_symlink(f.untrusted + "payload.so", f.untrusted + "libfoo.so");
       }},
  };
  for (const trust_case& c : cases) {
    SCOPED_TRACE(c.what);
    unsetenv("DELVO_TEST_PAYLOAD_RAN");
    delvo_test::temp_dir elsewhere;
    folders f{dir.path() + "case/", elsewhere.path()};
    fs::create_directories(f.trusted);
    c.arrange(f);
    std::string name = c.name;
    if (name.rfind("E/", 0) == 0) name = f.untrusted + name.substr(2);
    if (name.rfind("T/", 0) == 0) name = f.trusted + name.substr(2);
    if (name.find('/') == std::string::npos) name = f.trusted + name;

    bool asked = false;
    question_responder = [&](const std::string&) {
      asked = true;
      if (c.while_asked) c.while_asked(f);
      return c.answer;
    };
    run_command_text(("SPECIAL>LOADDLL|" + name).c_str());
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(run_command_text("SPECIAL>EXTERNAL|version_info"), c.good_loaded ? 1 : 0);
    EXPECT_EQ(run_command_text("SPECIAL>EXTERNAL|trust_payload_answer"), 0);
    EXPECT_FALSE(payload_ran());
    run_command_text("SPECIAL>LOADDLL");
    fs::remove_all(f.trusted);
  }
}

// A compiled-model library that links out of the model's folder is asked
// about under its real name, and the file the user allowed is the one
// loaded, not a library under the name the loader would make of it.
TEST_F(LibraryTrustTest, CompiledModelLibraryAllowedIsTheOneLoaded) {
  delvo_test::temp_dir elsewhere;
  fs::copy_file(good_library(), elsewhere.file("x.so"));
  fs::copy_file(payload_library(), elsewhere.file("libx.so"));
  fs::create_symlink(elsewhere.file("x.so"), dir.file("libm_sim.so"));
  std::string asked;
  question_responder = [&](const std::string& q) {
    asked = q;
    return 1;
  };
  bind_compiled_model(0);  // the test library describes no model: it is refused after loading
  EXPECT_NE(asked.find(elsewhere.file("x.so")), std::string::npos) << asked;
  EXPECT_FALSE(payload_ran());
  EXPECT_EQ(compiled_model.library, nullptr);
}

// The home folder, the temporary folder and file-system roots hold anybody's
// files: a model there does not make its folder trusted.
TEST_F(LibraryTrustTest, OnlyAFolderOfItsOwnIsTrustedForItsModel) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  std::string temp = plat_special_folder(special_folder::temp);
  delvo_test::scoped_env home{"HOME", dir.path() + "home"};
  fs::create_directories(dir.path() + "home/models");
  struct folder_case {
    std::string folder;
    bool trusted;
  } cases[] = {
      {dir.path(), true},
      {dir.path() + "home/models", true},
      {dir.path() + "home", false},
      {dir.path() + "home/", false},
      {temp, false},
      {"/tmp", false},
      {"/", false},
      {"/proc", false},
      {dir.path() + "missing", false},
  };
  for (const folder_case& c : cases) EXPECT_EQ(model_folder_may_be_trusted(c.folder), c.trusted) << c.folder;

  // A model right in the temporary folder: its neighbours are asked about.
  std::string model = temp + "tmpmodel.qmf";
  fs::copy_file(load_test_model("copy.qmf"), model);
  ASSERT_EQ(load(model), 1);
  fs::copy_file(good_library(), temp + "libfoo.so");
  bool asked = false;
  question_responder = [&](const std::string&) {
    asked = true;
    return 0;
  };
  run_command_text("SPECIAL>LOADDLL|foo.dll");
  EXPECT_TRUE(asked);
  EXPECT_EQ(run_command_text("SPECIAL>EXTERNAL|version_info"), 0);
  EXPECT_FALSE(library_path_trusted(temp + "libfoo.so"));
}

// A model folder is trusted only when nobody else can write to it or to any
// folder above it: a private folder under a shared (world-writable, sticky)
// folder, or under a folder a group may write to, is not; and a compiled-model
// library named after a model there, whose constructor would run on loading,
// is asked about and, without an answer, never loaded.
TEST_F(LibraryTrustTest, AModelFolderUnderAFolderOthersMayWriteIsNotTrusted) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  struct folder_case {
    const char* what;
    fs::perms shared;  // of dir/shared
    fs::perms own;     // of dir/shared/own, the model's folder
    bool trusted;
  } cases[] = {
      {"both private", fs::perms::owner_all, fs::perms::owner_all, true},
      {"under a shared temporary-style folder", fs::perms::all | fs::perms::sticky_bit, fs::perms::owner_all, false},
      {"under a group-writable folder", fs::perms::owner_all | fs::perms::group_all, fs::perms::owner_all, false},
      {"itself writable by all", fs::perms::owner_all, fs::perms::all, false},
  };
  for (const folder_case& c : cases) {
    SCOPED_TRACE(c.what);
    unsetenv("DELVO_TEST_PAYLOAD_RAN");
    const std::string shared = dir.path() + "shared", own = shared + "/own";
    fs::create_directories(own);
    fs::permissions(shared, c.shared);
    fs::permissions(own, c.own);
    EXPECT_EQ(model_folder_may_be_trusted(own), c.trusted);

    if (!c.trusted) {
      fs::copy_file(load_test_model("copy.qmf"), own + "/planted.qmf");
      fs::copy_file(payload_library(), own + "/libplanted_sim.so");
      ASSERT_EQ(load(own + "/planted.qmf"), 1);
      question_responder = nullptr;  // nobody to answer
      bind_compiled_model(0);
      EXPECT_EQ(compiled_model.library, nullptr);
      EXPECT_FALSE(payload_ran());
      EXPECT_FALSE(library_path_trusted(own + "/libplanted_sim.so"));
    }
    fs::permissions(shared, fs::perms::owner_all);
    fs::permissions(own, fs::perms::owner_all);
    fs::remove_all(shared);
  }
}

}  // namespace
