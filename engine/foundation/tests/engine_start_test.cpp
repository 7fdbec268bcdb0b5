// Lazy start of the engine: the once-guard, a missing language file, a
// missing error log, a fatal start, the empty model and its replacement,
// shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/tool_sets.h"
#include "engine/windows/status_queue.h"
#include "engine/windows/ui_services.h"
#include "platform/files/special_folders.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/temp_dir.h"

namespace {

class EngineStartTest : public ::testing::Test {
 protected:
  // The start state is process-wide and a failed start is meant to last;
  // each case leaves the engine as a freshly loaded library has it.
  // The log's folder is chosen once per process: choose it again, from
  // this test's TREVIKERROR.
  void SetUp() override { error_log_forget(); }
  void TearDown() override {
    engine_start_hook = nullptr;
    if (engine_start_state.load() == 1) engine_shutdown(0);
    engine_start_state = 0;
    engine_start_failed = false;
    engine_process_attach(nullptr);
    set_engine_folder(saved_engine_folder);
    // The start installs the tools' handlers, which a freshly loaded
    // library does not have yet.
    std::copy(std::begin(saved_tools), std::end(saved_tools), tool_table);
  }
  bool any_message_contains(const std::string& part) {
    for (const auto& m : shown_messages())
      if (m.text.find(part) != std::string::npos) return true;
    return false;
  }

  delvo_test::scoped_platform_root root;
  delvo_test::temp_dir engine_dir;
  delvo_test::scoped_env log_env{"TREVIKERROR", engine_dir.path()};
  int dummy_instance = 0;
  std::string saved_engine_folder = engine_folder();
  tool_kind saved_tools[TOOL_KIND_COUNT];
  EngineStartTest() { std::copy(std::begin(tool_table), std::end(tool_table), saved_tools); }
};

TEST_F(EngineStartTest, DetachWithoutAnyCallTouchesNothing) {
  EXPECT_EQ(engine_process_detach(), 1);
  EXPECT_EQ(engine_start_state, 0);
}

TEST_F(EngineStartTest, NoModuleInstanceMeansNoStart) {
  EXPECT_EQ(engine_ensure_started(), 0);
  EXPECT_FALSE(engine_start_failed);
}

TEST_F(EngineStartTest, MissingLanguageFileKeepsTheEngineOffForGood) {
  const std::string built_file = engine_folder() + lang_file_default_name();
  set_engine_folder(engine_dir.path());
  engine_process_attach(&dummy_instance);
  EXPECT_EQ(engine_ensure_started(), 0);
  ASSERT_FALSE(shown_messages().empty());
  EXPECT_EQ(shown_messages().back().text, "Reinstall Trevik.    ");
  // Even with the file in place now, there is no second attempt.
  std::filesystem::copy_file(built_file, engine_dir.file(lang_file_default_name()));
  EXPECT_EQ(engine_ensure_started(), 0);
  EXPECT_TRUE(engine_start_failed);
  EXPECT_EQ(current_model, 0u);
}

// A damaged language file refuses the start like a missing one, and the
// start-up frees what it made before it found out (the leak checker of the
// sanitizer build sees anything left).
TEST_F(EngineStartTest, ADamagedLanguageFileRefusesTheStartAndLeavesNothing) {
  std::string good = engine_folder() + lang_file_default_name();
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 4096u);
  std::string truncated = bytes.substr(0, bytes.size() / 2);
  std::string bad_offsets = bytes;
  for (size_t i = 64; i < 64 + 256; ++i) bad_offsets[i] = '\xff';
  set_engine_folder(engine_dir.path());
  engine_process_attach(&dummy_instance);
  engine_dir.write(lang_file_default_name(), truncated);
  EXPECT_EQ(engine_ensure_started(), 0);
  EXPECT_TRUE(engine_start_failed);
  EXPECT_TRUE(any_message_contains("Reinstall Trevik"));
  EXPECT_FALSE(lang_file_loaded());
  EXPECT_EQ(current_model, 0u);

  // Once more, with offsets that point outside the file, from a fresh state.
  engine_start_failed = false;
  engine_dir.write(lang_file_default_name(), bad_offsets);
  EXPECT_EQ(engine_ensure_started(), 0);
  EXPECT_TRUE(engine_start_failed);
  EXPECT_FALSE(lang_file_loaded());
}

TEST_F(EngineStartTest, StartsOnceAndShutsDown) {
  engine_process_attach(&dummy_instance);
  EXPECT_EQ(engine_ensure_started(), 1);
  EXPECT_EQ(engine_start_state, 1);
  EXPECT_TRUE(lang_file_loaded());
  // The start's last step finishes the call, whose pump closes the splash
  // and clears the started mark.
  EXPECT_EQ(engine_status_flags & 2u, 0u);
  EXPECT_EQ(status_display_now().window, nullptr);
  EXPECT_FALSE(engine_dir.read("trevikdll.err").empty());
  EXPECT_EQ(engine_ensure_started(), 1);
  EXPECT_EQ(engine_shutdown(0), 1);
  EXPECT_EQ(engine_start_state, 0);
  EXPECT_FALSE(lang_file_loaded());
  EXPECT_EQ(current_model, 0u);
}

// Every folder the log may go to holds a folder of the log's name, so no log
// can be opened anywhere (whatever the permissions of the user running it).
TEST_F(EngineStartTest, WithoutAnyErrorLogTheStartStillFinishes) {
  std::filesystem::copy_file(engine_folder() + lang_file_default_name(),
                             engine_dir.file(lang_file_default_name()));
  set_engine_folder(engine_dir.path());
  std::vector<std::string> folders{engine_dir.path(), plat_special_folder(special_folder::windows),
                                   plat_special_folder(special_folder::temp)};
  if (auto local = plat_getenv("LOCALAPPDATA")) folders.push_back(*local + "/Trevik");
  if (auto roaming = plat_getenv("APPDATA")) folders.push_back(*roaming + "/Trevik");
  for (const auto& folder : folders) std::filesystem::create_directories(folder + "/trevikdll.err");

  engine_process_attach(&dummy_instance);
  EXPECT_EQ(engine_ensure_started(), 1);
  // The start's last step finishes the call, whose pump closes the splash
  // and clears the started mark.
  EXPECT_EQ(engine_status_flags & 2u, 0u);
  EXPECT_EQ(status_display_now().window, nullptr);
  ASSERT_NE(current_model, 0u) << "the start-up stopped half done";
  EXPECT_TRUE(current_model_is_empty());
  EXPECT_EQ(engine_ensure_started(), 1);
}

TEST_F(EngineStartTest, AFatalMessageDuringStartUpKeepsTheEngineOff) {
  engine_process_attach(&dummy_instance);
  engine_start_hook = [] { throw engine_recovery{LEVEL_FATAL}; };
  EXPECT_EQ(engine_ensure_started(), 0);
  EXPECT_TRUE(engine_start_failed);
  EXPECT_EQ(engine_start_state, 0);
  EXPECT_TRUE(any_message_contains(message_text(2116)));
  engine_start_hook = nullptr;
  EXPECT_EQ(engine_ensure_started(), 0);
}

// A second caller that arrives while the first one starts the engine waits
// for its result instead of getting 0; a call from inside the start-up (same
// thread) cannot wait for itself and gets 0.
TEST_F(EngineStartTest, ASecondCallerWaitsForTheFirstStart) {
  engine_process_attach(&dummy_instance);
  int inner_result = -1;
  int second_result = -1;
  std::thread second;
  engine_start_hook = [&] {
    inner_result = engine_ensure_started();
    second = std::thread([&] { second_result = engine_ensure_started(); });
    while (engine_start_waiting_callers() == 0) std::this_thread::yield();
  };
  EXPECT_EQ(engine_ensure_started(), 1);
  second.join();
  EXPECT_EQ(inner_result, 0);
  EXPECT_EQ(second_result, 1);
}

// The empty model holds what the model text of its control group gives the
// model builder: the same equations, kinds, units and comments.
TEST_F(EngineStartTest, TheEmptyModelIsTheControlGroupCompiled) {
  engine_process_attach(&dummy_instance);
  ASSERT_EQ(engine_ensure_started(), 1);
  ASSERT_NE(current_model, 0u);
  EXPECT_EQ(current_model_status, CURRENT_MODEL_EMPTY);
  EXPECT_EQ(model_byte_of(current_model, MDB_BYTE_COMPILED), 1);

  std::string text;
  text += "FINAL TIME = 100 ~ Month ~ " + std::string(message_text(2331)) + " |\n";
  text += "INITIAL TIME = 0 ~ Month ~ " + std::string(message_text(2330)) + " |\n";
  text += "SAVEPER = TIME STEP ~ Month ~ " + std::string(message_text(2329)) + " |\n";
  text += "TIME STEP = 1 ~ Month ~ " + std::string(message_text(2328)) + " |\n";
  std::vector<model_builder::build_error> errors;
  model_db built = model_builder::build_model_from_text(text, "", &errors, nullptr, {true});
  ASSERT_NE(built, 0u);

  struct expected {
    const char* name;
    float value;  // NA: computed during a run
  } cases[] = {{"FINAL TIME", 100}, {"INITIAL TIME", 0}, {"SAVEPER", na_value()}, {"TIME STEP", 1}};
  model_parts* parts = model_parts_of(current_model);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t v = symtab_lookup(current_model, c.name);
    int32_t b = symtab_lookup(built, c.name);
    ASSERT_GT(v, 0);
    EXPECT_EQ(model_builder::variable_tree_shapes(current_model, c.name),
              model_builder::variable_tree_shapes(built, c.name));
    EXPECT_EQ(var_kind_of(current_model, v), var_kind_of(built, b));
    EXPECT_EQ(token_store_text(current_model, var_record(current_model, v)[VR_TOKENS]), "Month");
    EXPECT_EQ(token_store_text(current_model, var_record(current_model, v)[VR_TOKENS]),
              token_store_text(built, var_record(built, b)[VR_TOKENS]));
    EXPECT_STREQ(hblock_at(model_word_of(current_model, MDB_COMMENTS), var_record(current_model, v)[VR_COMMENT]),
                 hblock_at(model_word_of(built, MDB_COMMENTS), var_record(built, b)[VR_COMMENT]));
    EXPECT_STREQ(var_name(current_model, static_cast<int32_t>(var_record(current_model, v)[VR_GROUP])), ".Control");
    uint32_t slot = var_record(current_model, v)[VR_SLOT];
    if (!is_na(c.value)) {
      ASSERT_LT(slot, parts->values.size());
      EXPECT_EQ(parts->values[slot], c.value);
    }
  }
  model_free(built);
}

TEST_F(EngineStartTest, ResettingTheCurrentModelReplacesItByAnEmptyOne) {
  engine_process_attach(&dummy_instance);
  ASSERT_EQ(engine_ensure_started(), 1);

  // The same identifier: the host reloads the same model, its live series stay.
  model_db first = current_model;
  current_model_identifier = 7;
  current_model_changed = 0;
  reset_current_model(7);
  EXPECT_NE(current_model, first);
  EXPECT_EQ(model_parts_of(first), nullptr) << "the old model was not freed";
  EXPECT_EQ(current_model_changed, 0);
  EXPECT_TRUE(current_model_is_empty());

  // Another identifier marks the model changed.
  current_model_identifier = 7;
  reset_current_model(8);
  EXPECT_EQ(current_model_changed, 1);

  // A model the slot does not own survives its replacement.
  model_db foreign = new_empty_model("foreign.mdl", 0);
  set_current_model(foreign, CURRENT_MODEL_NOT_OWNED);
  reset_current_model(0);
  EXPECT_NE(model_parts_of(foreign), nullptr);
  EXPECT_NE(current_model, foreign);
  model_free(foreign);
}

}  // namespace
