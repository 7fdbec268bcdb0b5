// The engine's file dialog through the platform's responder: filters from the
// language file, the extension rules, the overwrite question, the modes that
// return a folder or several names, and the remembered working folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/foundation/text_paths.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/tests/engine_ui_fixture.h"
#include "engine/windows/ui_services.h"
#include "platform/text/unicode.h"
#include "tests/support/responder_rules.h"

namespace {

namespace fs = std::filesystem;
using delvo_test::rule;

constexpr uint32_t bit(int type) { return 1u << type; }
constexpr int TYPE_ALL = 0, TYPE_TEXT = 25, TYPE_GTX = 23, TYPE_WMF = 24, TYPE_V16 = 27, TYPE_CSV = 36;

class FileDialog : public engine_ui_fixture {
 protected:
  void SetUp() override {
    engine_ui_fixture::SetUp();
    start_ = current_directory();
    dir_ = fs::temp_directory_path() / ("delvo_file_dialog_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    file_dialog_forget_working_folder();
  }
  void TearDown() override {
    question_responder = nullptr;
    file_dialog_forget_working_folder();
    change_directory(start_.c_str());
    fs::remove_all(dir_);
    engine_ui_fixture::TearDown();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void touch(const std::string& name) const { std::ofstream(dir_ / name) << "x"; }
  // The user types `text` (and with a filter index, chooses that filter).
  static void pick(const std::string& kind, const std::string& text, int filter_index = -1, int times = -1) {
    plat_ui_action a;
    a.type = plat_ui_action::pick_path;
    a.text = plat_utf8_to_utf16(text);
    a.index = filter_index;
    plat_responder_add(rule(kind, {a}, {}, times));
  }
  static std::u16string last_filter_text() {
    auto log = plat_responder_log();
    return log.empty() ? std::u16string() : log.back().text;
  }
  std::string start_;
  fs::path dir_;
};

TEST_F(FileDialog, FiltersComeFromTheTypeTableInTypeOrderWithTheCustomPatternLast) {
  pick(PLAT_UI_FILE_OPEN, path("a.txt"));
  touch("a.txt");
  const char* got = file_dialog("Open", nullptr, FD_OPEN, bit(TYPE_TEXT) | bit(TYPE_ALL), bit(TYPE_CSV - 32),
                                bit(TYPE_TEXT), 0, "*.xyz", nullptr);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), path("a.txt"));
  EXPECT_EQ(last_filter_text(),
            u"All files (*.*)|*.*|Text files (*.txt)|*.txt|Comma-separated values (*.csv)|*.csv|"
            u"Custom files (*.xyz)|*.xyz");
  EXPECT_EQ(file_dialog_type_of_extension("TXT"), TYPE_TEXT);
  EXPECT_EQ(file_dialog_type_of_extension("xlsx"), 30);
  EXPECT_EQ(file_dialog_type_of_extension("nope"), -1);
}

TEST_F(FileDialog, SavedNamesGetTheChosenFiltersExtension) {
  struct extension_case {
    const char* initial;  // null: none
    const char* typed;
    int filter_index;      // -1: the dialog's default
    uint32_t types;
    uint32_t default_type;
    const char* hint;
    const char* expected;  // name in the folder
  } cases[] = {
      {nullptr, "notes", -1, bit(TYPE_ALL) | bit(TYPE_TEXT), bit(TYPE_TEXT), nullptr, "notes.txt"},
      {nullptr, "notes.md", -1, bit(TYPE_TEXT), bit(TYPE_TEXT), nullptr, "notes.md"},
      // The user chose the other filter.
      {nullptr, "pic", 2, bit(TYPE_GTX) | bit(TYPE_WMF), bit(TYPE_GTX), nullptr, "pic.wmf"},
      // All files puts no ".*" on a name.
      {nullptr, "plain", 1, bit(TYPE_ALL) | bit(TYPE_TEXT), bit(TYPE_TEXT), nullptr, "plain"},
      // No filters: the initial name's extension comes back.
      {"report.csv", "out", -1, 0, 0, nullptr, "out.csv"},
      {nullptr, "out", -1, 0, 0, "dat", "out.dat"},
      // A long hint after a final point counts as an extension.
      {nullptr, "data.series", -1, 0, 0, "series", "data.series"},
  };
  for (const auto& c : cases) {
    plat_responder_clear_rules();
    pick(PLAT_UI_FILE_SAVE, path(c.typed), c.filter_index);
    const char* got = file_dialog("Save", c.initial ? path(c.initial).c_str() : nullptr, FD_SAVE, c.types, 0,
                                  c.default_type, 0, nullptr, c.hint);
    ASSERT_NE(got, nullptr) << c.typed;
    EXPECT_EQ(std::string(got), path(c.expected)) << c.typed;
  }
}

TEST_F(FileDialog, AnInitialNameOpensItsFolderOnTheBareName) {
  pick(PLAT_UI_FILE_SAVE, "chosen");
  touch("sub/run.dat");
  const char* got = file_dialog(nullptr, path("sub/run.dat").c_str(), FD_SAVE, 0, 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(got, nullptr);
  // A relative pick lands in the initial folder.
  EXPECT_EQ(std::string(got), path("sub/chosen.dat"));
  EXPECT_EQ(file_dialog_working_folder(), path("sub/"));
}

TEST_F(FileDialog, ARefusedOverwriteAsksAgainAndCancelGivesNothing) {
  touch("old.txt");
  pick(PLAT_UI_FILE_SAVE, path("old.txt"), -1, 1);
  int asked = 0;
  question_responder = [&](const std::string& question) {
    ++asked;
    EXPECT_NE(question.find("old.txt"), std::string::npos);
    return 0;
  };
  // The second dialog is not answered: cancelled.
  EXPECT_EQ(file_dialog("Save", nullptr, FD_SAVE_CONFIRM, bit(TYPE_TEXT), 0, bit(TYPE_TEXT), 0, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(plat_responder_log().size(), 2u);

  plat_responder_clear_rules();
  pick(PLAT_UI_FILE_SAVE, path("old.txt"), -1, 1);
  pick(PLAT_UI_FILE_SAVE, path("new"), -1, 1);
  asked = 0;
  // Newest rule first: "new" is offered first and does not exist.
  const char* got = file_dialog("Save", nullptr, FD_SAVE_CONFIRM, bit(TYPE_TEXT), 0, bit(TYPE_TEXT), 0, nullptr, nullptr);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), path("new.txt"));
  EXPECT_EQ(asked, 0);
}

TEST_F(FileDialog, VersionedSavesTakeTheirTypesExtension) {
  pick(PLAT_UI_FILE_SAVE, path("model.mdl"), 2);  // text is filter 1, version 1.6 filter 2
  const char* got = file_dialog("Save", nullptr, FD_SAVE_CONFIRM_VERSION, bit(TYPE_V16) | bit(TYPE_TEXT), 0,
                                bit(TYPE_V16), 0, nullptr, nullptr);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), path("model.160"));
}

TEST_F(FileDialog, FolderAndMultipleSelectionModes) {
  touch("a.txt");
  touch("b.txt");
  pick(PLAT_UI_FILE_OPEN, path("a.txt"), -1, 1);
  const char* folder = file_dialog("Pick", nullptr, FD_OPEN_FOLDER, bit(TYPE_TEXT), 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(std::string(folder), dir_.string() + "/");

  // One file in mode 6 is a plain path.
  pick(PLAT_UI_FILE_OPEN, path("b.txt"), -1, 1);
  const char* one = file_dialog("Pick", nullptr, FD_OPEN_MANY, bit(TYPE_TEXT), 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(std::string(one), path("b.txt"));

  pick(PLAT_UI_FILE_OPEN, dir_.string() + std::string("\0a.txt\0b.txt", 12), -1, 1);
  const char* many = file_dialog("Pick", nullptr, FD_OPEN_MANY, bit(TYPE_TEXT), 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(many, nullptr);
  const char zeros[8] = {};
  EXPECT_EQ(std::memcmp(many, zeros, 8), 0);
  const char16_t* wide = reinterpret_cast<const char16_t*>(many + 8);
  std::u16string folder_name(wide);
  EXPECT_EQ(plat_utf16_to_utf8(folder_name), dir_.string());
  wide += folder_name.size() + 1;
  EXPECT_EQ(std::u16string(wide), u"a.txt");
  wide += 6;
  EXPECT_EQ(std::u16string(wide), u"b.txt");
  wide += 6;
  EXPECT_EQ(*wide, u'\0');
}

TEST_F(FileDialog, TheWorkingFolderIsKeptAcrossDialogs) {
  touch("sub/one.txt");
  pick(PLAT_UI_FILE_OPEN, path("sub/one.txt"), -1, 1);
  ASSERT_NE(file_dialog("Open", nullptr, FD_OPEN, bit(TYPE_TEXT), 0, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(file_dialog_working_folder(), path("sub/"));
  EXPECT_EQ(std::string(current_directory()), path("sub/"));
  // A cancelled dialog returns nothing and leaves the working folder.
  EXPECT_EQ(file_dialog("Open", nullptr, FD_OPEN, bit(TYPE_TEXT), 0, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(std::string(current_directory()), path("sub/"));
  // The next dialog without an initial name starts there: a relative pick.
  touch("sub/two.txt");
  pick(PLAT_UI_FILE_OPEN, "two.txt", -1, 1);
  const char* got = file_dialog("Open", nullptr, FD_OPEN, bit(TYPE_TEXT), 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), path("sub/two.txt"));
}

}  // namespace
