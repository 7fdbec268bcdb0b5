// Loading, replacing and freeing the language file; message texts by number;
// damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/tests/lang_test_support.h"

namespace {

using lang_test::get_u32;
using lang_test::put_u32;

const char* const FIRST =
    "1 - one\n"
    "3 s three %s\n"
    "20 - Caption A\n"
    "dialog 2 at 0 0 size 50 20 caption 20 style WS_POPUP\nend\n";
// The same numbers with other texts: a valid replacement of FIRST.
const char* const SECOND =
    "1 - eins, a longer text that moves every later offset\n"
    "3 s drei %s\n"
    "20 - Caption B\n"
    "dialog 2 at 0 0 size 50 20 caption 20 style WS_POPUP\nend\n";

std::string dialog_caption() {
  std::vector<uint8_t> t = lang_dialog_template(nullptr, 2);
  std::string caption;
  for (size_t at = 22; at + 1 < t.size() && t[at]; at += 2) caption += static_cast<char>(t[at]);
  return caption;
}

using lang_load = lang_test::lang_file_fixture;

TEST_F(lang_load, message_texts_by_number_and_the_empty_text_outside) {
  EXPECT_STREQ(message_text(1), "");  // nothing loaded yet
  ASSERT_EQ(lang_file_load(0, build("a.qrf", FIRST).c_str()), 1);
  EXPECT_TRUE(lang_file_loaded());
  EXPECT_EQ(lang_message_count(), 21);
  EXPECT_EQ(lang_resource_count(), 3);
  EXPECT_STREQ(message_text(1), "one");
  EXPECT_STREQ(message_text(3), "three %s");
  for (int n : {0, 2, 19, 21, -1, -1000, 1 << 30}) EXPECT_STREQ(message_text(n), "") << n;
  // A first load with no name while loaded changes nothing.
  EXPECT_EQ(lang_file_load(0, nullptr), 1);
  EXPECT_STREQ(message_text(1), "one");
}

TEST_F(lang_load, the_default_file_is_looked_for_in_the_engine_folder) {
  build(lang_file_default_name(), FIRST);
  build("other.qrf", SECOND);
  const std::string built_folder = engine_folder();
  set_engine_folder(dir.path());
  EXPECT_EQ(lang_file_load(0, nullptr), 1);
  EXPECT_STREQ(message_text(1), "one");
  // A bare replacement name is found there too.
  EXPECT_EQ(lang_file_load(-1, "other.qrf"), 1);
  EXPECT_STREQ(message_text(3), "drei %s");
  set_engine_folder(built_folder);
}

// The loaded image is the engine's own: what the engine notes in it never
// reaches the file, and a file installed over it (written beside and
// renamed, as installers and this project's writers do) leaves the texts
// as they were loaded.
TEST_F(lang_load, the_file_stays_as_it_is_and_a_file_installed_over_it_changes_no_text) {
  const std::string path = build("a.qrf", FIRST);
  auto bytes_of = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes_of(path);
  ASSERT_EQ(lang_file_load(0, path.c_str()), 1);
  EXPECT_EQ(bytes_of(path), before);
  std::filesystem::rename(build("b.qrf", SECOND), path);
  EXPECT_STREQ(message_text(1), "one");
  EXPECT_STREQ(message_text(3), "three %s");
  EXPECT_EQ(dialog_caption(), "Caption A");
}

TEST_F(lang_load, other_version_bytes_are_refused) {
  EXPECT_EQ(lang_file_load(0, build("v.qrf", FIRST, "--version-bytes 6,0,2,1").c_str()), 0);
  EXPECT_FALSE(lang_file_loaded());
  EXPECT_STREQ(message_text(1), "");
  EXPECT_EQ(lang_file_load(0, dir.file("missing.qrf").c_str()), 0);
}

TEST_F(lang_load, a_replacement_takes_over_with_its_own_resources) {
  ASSERT_EQ(lang_file_load(0, build("a.qrf", FIRST).c_str()), 1);
  EXPECT_EQ(dialog_caption(), "Caption A");
  ASSERT_EQ(lang_file_load(-1, build("b.qrf", SECOND).c_str()), 1);
  EXPECT_STREQ(message_text(3), "drei %s");
  // The resource offsets of the new image point into the new file.
  EXPECT_EQ(dialog_caption(), "Caption B");
  EXPECT_EQ(lang_upper_table()['a'], 'a');  // the fixtures carry no case rules
}

TEST_F(lang_load, a_refused_replacement_keeps_the_first_file) {
  std::string first = build("a.qrf", FIRST);
  EXPECT_EQ(lang_file_load(-1, first.c_str()), 0);  // nothing loaded to replace
  ASSERT_EQ(lang_file_load(0, first.c_str()), 1);
  std::string more_messages = std::string(SECOND) + "21 - one more\n";
  std::string more_resources = std::string(SECOND) + "cursor 5 hotspot 0 0\n|.|\nend\n";
  EXPECT_EQ(lang_file_load(-1, build("m.qrf", more_messages).c_str()), 0);
  EXPECT_EQ(lang_file_load(-1, build("r.qrf", more_resources).c_str()), 0);
  EXPECT_EQ(lang_file_load(-1, build("v.qrf", SECOND, "--version-bytes 6,0,2,1").c_str()), 0);
  EXPECT_EQ(lang_file_load(-1, nullptr), 0);  // the LangFile setting is empty
  EXPECT_EQ(lang_file_load(-1, "EN06000200.QRF"), 0);
  EXPECT_STREQ(message_text(1), "one");
  EXPECT_EQ(dialog_caption(), "Caption A");
  // Mode 0 with a name replaces as mode -1 does.
  ASSERT_EQ(lang_file_load(0, build("b.qrf", SECOND).c_str()), 1);
  EXPECT_STREQ(message_text(3), "drei %s");
}

TEST_F(lang_load, freeing_returns_to_the_built_in_tables) {
  ASSERT_EQ(lang_file_load(0, build("a.qrf", "case 0410 0430\n1 - one\n").c_str()), 1);
  EXPECT_EQ(lang_lower_table()[0x410], 0x430);
  EXPECT_NE(lang_resource_block(), 0u);
  EXPECT_EQ(lang_file_load(1, nullptr), 1);
  EXPECT_FALSE(lang_file_loaded());
  EXPECT_STREQ(message_text(1), "");
  EXPECT_EQ(lang_lower_table()[0x410], 0x410);
  EXPECT_EQ(lang_lower_table()['Q'], 'q');
  EXPECT_EQ(lang_resource_block(), 0u);
  EXPECT_EQ(lang_file_load(1, nullptr), 1);
  EXPECT_EQ(lang_file_load(7, nullptr), 0);
}

TEST_F(lang_load, the_change_hook_runs_after_each_load) {
  static int calls;
  calls = 0;
  lang_file_set_change_hook([] { ++calls; });
  lang_file_load(0, build("a.qrf", FIRST).c_str());
  lang_file_load(-1, build("b.qrf", SECOND).c_str());
  lang_file_load(-1, build("bad.qrf", "1 - x\n").c_str());
  lang_file_set_change_hook(nullptr);
  EXPECT_EQ(calls, 2);
}

// ---- damaged files: each is refused without a crash and loads nothing ----

struct damage {
  const char* name;
  void (*apply)(std::string& file);
};

void PrintTo(const damage& d, std::ostream* os) { *os << d.name; }

constexpr uint32_t M = 21, R = 3;  // counts of FIRST
constexpr size_t TABLES = 60 + 4 * (M + R);
constexpr size_t TEXTS = TABLES + 9912;

const damage DAMAGES[] = {
    {"empty file", [](std::string& f) { f.clear(); }},
    {"header cut short", [](std::string& f) { f.resize(59); }},
    {"tables cut short", [](std::string& f) { f.resize(TABLES + 100); }},
    {"text area cut short", [](std::string& f) { f.resize(TEXTS + 3); }},
    {"wrong check value", [](std::string& f) { put_u32(f, 4, 0xBF4C37A2u); }},
    {"wrong file type", [](std::string& f) { put_u32(f, 8, 102); }},
    {"message count larger than the file", [](std::string& f) { put_u32(f, 20, 0x40000000u); }},
    {"resource count larger than the file", [](std::string& f) { put_u32(f, 24, 0xFFFFFFFFu); }},
    {"text size larger than the file", [](std::string& f) { put_u32(f, 12, 0xFFFFFFF0u); }},
    {"message offset beyond the image", [](std::string& f) { put_u32(f, 60 + 4, 0xFFFFFF00u); }},
    {"message offset into the tables", [](std::string& f) { put_u32(f, 60 + 4, TABLES + 2); }},
    {"text area without its final zero",
     [](std::string& f) { f[TEXTS + get_u32(f, 12) - 1] = 'x'; }},
};

class damaged_file : public lang_test::lang_file_fixture, public testing::WithParamInterface<damage> {};

TEST_P(damaged_file, is_refused) {
  std::string path = build("a.qrf", FIRST);
  std::string bytes = dir.read("a.qrf");
  ASSERT_EQ(get_u32(bytes, 20), M);
  ASSERT_EQ(get_u32(bytes, 24), R);
  GetParam().apply(bytes);
  dir.write("a.qrf", bytes);
  EXPECT_EQ(lang_file_load(0, path.c_str()), 0);
  EXPECT_FALSE(lang_file_loaded());
  EXPECT_STREQ(message_text(1), "");
}

INSTANTIATE_TEST_SUITE_P(files, damaged_file, testing::ValuesIn(DAMAGES),
                         [](const testing::TestParamInfo<damage>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) name += *p == ' ' ? '_' : *p;
                           return name;
                         });

// The compiler refuses a catalogue whose message conversions do not match the
// declared types, tells the line, and leaves no file behind.
TEST_F(lang_load, the_compiler_refuses_mismatched_conversions) {
  EXPECT_EQ(lang_test::run_langc(dir, "bad.qrf", "1 - fine\n2 d needs %s\n"), 1);
  std::string errors = dir.read("bad.qrf.err");
  EXPECT_NE(errors.find("bad.qrf.txt:2: message 2: conversion 1 (\"%s\") takes type s but argument 1 is declared d"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(std::ifstream(dir.file("bad.qrf")).good());
}

}  // namespace
