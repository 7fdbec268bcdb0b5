// The UTF-8 wrappers of windows, dialog items, the registry and the profile:
// texts converted both ways, lengths in UTF-8 bytes, selections in bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/memory.h"
#include "engine/windows/utf8_layer.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "platform/win32/error.h"
#include "platform/win32/message_box.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the UTF-8 wrappers by writing through one side and reading through the other, with the
// plain wide calls showing what Windows really holds. The dialog tests share a parent window with
// one Edit control, found by this id, while the registry, profile and file tests need no window.
// Sizes, lengths and selections are in bytes on the UTF-8 side and in 16-bit units inside the
// control, so the expected numbers part wherever a character is not plain ASCII.
constexpr int EDIT_ID = 100;

class dialog_items : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    parent = window_test::make("parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 310, 210});
    // For a child window the menu argument carries the control's id, which is how the dialog item
    // calls find it.
    edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 200, 24, parent,
                           reinterpret_cast<HMENU>(intptr_t(EDIT_ID)), nullptr, nullptr);
  }
  void TearDown() override {
    scratch_release_forced();
    window_test::fixture::TearDown();
  }
  // The selection in UTF-16 units, as the control holds it.
  std::pair<DWORD, DWORD> wide_selection() {
    DWORD start = 0, end = 0;
    // Asks through the two pointers, because the return value of this message has only 16 bits for
    // each end.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  HWND parent{};
  HWND edit{};
};

TEST_F(dialog_items, texts_go_in_and_come_back_as_utf8) {
  ASSERT_TRUE(edit) << "the Edit class is not registered";
  // Three characters in five bytes: two for each accented letter and one for the t.
  utf8_send_dlg_item_message(parent, EDIT_ID, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\xC3\xA9t\xC3\xA9"));
  char16_t wide[16] = {};
  GetWindowTextW(edit, wide, 16);
  EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9");

  // Room for the worst case of three bytes for each of the three units, with some to spare for the
  // terminator. The result counts only the 5 bytes used, without the terminator.
  char buffer[3 * 3 + 3] = {};
  LRESULT bytes = utf8_send_dlg_item_message(parent, EDIT_ID, WM_GETTEXT, sizeof buffer,
                                             reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(bytes, 5);
  EXPECT_STREQ(buffer, "\xC3\xA9t\xC3\xA9");

  char item_text[16] = {};
  EXPECT_EQ(utf8_get_dlg_item_text(parent, EDIT_ID, item_text, sizeof item_text), 5);
  EXPECT_STREQ(item_text, "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(utf8_window_text_length(edit), 5);
}

TEST_F(dialog_items, text_length_is_the_utf8_worst_case) {
  ASSERT_TRUE(edit);
  SetWindowTextW(edit, u"abc");
  // Three units at three bytes each give 9, though "abc" needs only 3. A caller can size a buffer
  // by it but must not take it for the real length; utf8_window_text_length gives the exact count.
  EXPECT_EQ(utf8_send_dlg_item_message(parent, EDIT_ID, WM_GETTEXTLENGTH, 0, 0), 9);
}

TEST_F(dialog_items, byte_selections_map_to_whole_characters) {
  ASSERT_TRUE(edit);
  // The end byte is exclusive. A start inside a character moves back to its beginning and an end
  // inside moves on past it, so bytes 2 to 2 within the accented letter select units 1 to 2. An
  // end beyond the text stops at its length.
  struct selection_case {
    const char* name;
    const char16_t* text;
    LPARAM start_byte, end_byte;
    DWORD start_unit, end_unit;
  };
  // "a\u00E9 b": a at byte 0, the two-byte character at 1-2, blank 3, b 4.
  // "a\U0001F600b": the emoji takes bytes 1-4 and units 1-2.
  const std::vector<selection_case> cases = {
      {"around a two-byte character", u"a\u00E9 b", 1, 3, 1, 2},
      {"inside a two-byte character", u"a\u00E9 b", 2, 2, 1, 2},
      {"ending inside the character", u"a\u00E9 b", 0, 2, 0, 2},
      {"plain ASCII", u"a\u00E9 b", 3, 5, 2, 4},
      {"inside a surrogate pair", u"a\U0001F600b", 1, 2, 1, 3},
      {"from 0 to 0x7FFF selects all", u"a\u00E9 b", 0, 0x7FFF, 0, 4},
  };
  for (const selection_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindowTextW(edit, c.text);
    utf8_send_dlg_item_message(parent, EDIT_ID, EM_SETSEL, static_cast<WPARAM>(c.start_byte), c.end_byte);
    auto [start, end] = wide_selection();
    EXPECT_EQ(start, c.start_unit);
    EXPECT_EQ(end, c.end_unit);
  }
}

TEST_F(dialog_items, selection_comes_back_in_bytes) {
  ASSERT_TRUE(edit);
  SetWindowTextW(edit, u"a\u00E9\U0001F600b");
  // In bytes the accented letter takes 1-2 and the emoji 3-6, so units 1 to 4 come back as 1 and
  // 7, the start in the low word and the end in the high one.
  SendMessageW(edit, EM_SETSEL, 1, 4);  // the two-byte character and the emoji
  LRESULT packed = utf8_send_dlg_item_message(parent, EDIT_ID, EM_GETSEL, 0, 0);
  EXPECT_EQ(packed & 0xFFFF, 1);
  EXPECT_EQ(packed >> 16, 7);
}

TEST_F(dialog_items, window_text_is_cut_before_a_character_that_does_not_fit) {
  HWND w = window_test::make("titled", WS_OVERLAPPEDWINDOW, {0, 0, 100, 100});
  utf8_set_window_text(w, "\xC3\xA9\xC3\xA9\xC3\xA9");
  char buffer[8];
  // The filler makes visible which bytes the call writes.
  memset(buffer, 'z', sizeof buffer);
  // Four bytes leave three for text beside the terminator. The second letter would need bytes 2
  // and 3, so the text ends after the first, with 2 bytes.
  EXPECT_EQ(utf8_get_window_text(w, buffer, 4), 2);
  EXPECT_STREQ(buffer, "\xC3\xA9");
  EXPECT_EQ(buffer[4], 'z');  // nothing beyond the given size
  // The length is that of the whole title, 6 bytes, and not of the shortened copy.
  EXPECT_EQ(utf8_window_text_length(w), 6);
  char name[32] = {};
  EXPECT_EQ(utf8_get_class_name(w, name, sizeof name), 6);
  EXPECT_STREQ(name, "LogWnd");
}

TEST_F(dialog_items, a_message_box_answers_and_leaves_the_nesting_as_it_was) {
  // Compared with its earlier value instead of zero, so the check holds at whatever depth the test
  // runs.
  int nesting = engine_call_nesting;
  EXPECT_EQ(utf8_message_box("Texte \xC3\xA9", "Titre", MB_OK), IDOK);
  EXPECT_EQ(engine_call_nesting, nesting);
}

TEST_F(dialog_items, a_destroyed_window_gives_empty_results) {
  HWND gone = window_test::make("gone", WS_OVERLAPPEDWINDOW, {0, 0, 100, 100});
  utf8_set_window_text(gone, "text");
  DestroyWindow(gone);
  char buffer[16];
  // With the filler in place, the empty string below proves that a terminator is written even when
  // the window is gone.
  memset(buffer, 'z', sizeof buffer);
  EXPECT_EQ(utf8_get_window_text(gone, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(utf8_window_text_length(gone), 0);
  EXPECT_EQ(utf8_get_dlg_item_text(gone, EDIT_ID, buffer, sizeof buffer), 0);
  EXPECT_EQ(utf8_send_dlg_item_message(gone, EDIT_ID, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(utf8_send_dlg_item_message(gone, EDIT_ID, EM_SETSEL, 1, 2), 0);
  EXPECT_FALSE(utf8_set_window_text(gone, "again"));
}

TEST(utf8_registry, text_values_convert_and_other_kinds_pass_unchanged) {
  delvo_test::scoped_registry registry;
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(utf8_reg_create_key_ex(HKEY_CURRENT_USER, "Software\\T\xC3\xABst", 0, nullptr, 0, KEY_ALL_ACCESS,
                                   nullptr, &key, &disposition),
            ERROR_SUCCESS);
  const char* text = "caf\xC3\xA9";
  // The size of 6 is the five bytes of the text and its terminator, which belongs to the size of a
  // REG_SZ value.
  ASSERT_EQ(utf8_reg_set_value_ex(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 6),
            ERROR_SUCCESS);
  char16_t stored[16] = {};
  DWORD stored_size = sizeof stored;
  // Read with the plain wide call to see the stored form; reading through the wrapper alone could
  // hide two conversions that are wrong in the same way.
  ASSERT_EQ(RegQueryValueExW(key, u"Name", nullptr, nullptr, reinterpret_cast<BYTE*>(stored), &stored_size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(stored), u"caf\u00E9");
  EXPECT_EQ(stored_size, 10u);  // UTF-16 with its terminator

  char back[16] = {};
  // Goes in as the capacity of the buffer, so it has to be set before the call.
  DWORD back_size = sizeof back;
  DWORD type = 0;
  ASSERT_EQ(utf8_reg_query_value_ex(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(back), &back_size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_STREQ(back, text);

  // Four raw bytes that must not pass through the text conversion; the same number has to come
  // back.
  DWORD number = 0x12345678;
  ASSERT_EQ(utf8_reg_set_value_ex(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
            ERROR_SUCCESS);
  DWORD read = 0;
  DWORD read_size = sizeof read;
  ASSERT_EQ(utf8_reg_query_value_ex(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&read), &read_size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(read, number);
  RegCloseKey(key);
  scratch_release_forced();
}

TEST(utf8_profile, a_missing_key_gives_the_default_and_a_zeroed_rest) {
  delvo_test::scoped_registry registry;  // a fresh platform root: no win.ini
  char buffer[16];
  memset(buffer, 'z', sizeof buffer);
  // The literal is split because a hex escape takes every hex digit after it, and the f would
  // become part of it. The default is 4 bytes long: d, two for the accented letter, and f.
  EXPECT_EQ(utf8_get_profile_string("Nowhere", "Nothing", "d\xC3\xA9" "f", buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "d\xC3\xA9" "f");
  // Starts at the terminator, byte 4, and goes to the end, so none of the filler may remain.
  for (size_t i = 4; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0) << i;
  scratch_release_forced();
}

}  // namespace

// A pattern relative to the model's folder finds the files there.
TEST(utf8_files, find_first_file_makes_the_pattern_whole_first) {
  delvo_test::temp_dir dir;
  // The accented name shows that the result is found and given in UTF-16, and other.txt must not
  // match the pattern.
  dir.write("r\xc3\xa9sultats.csv", "1");
  dir.write("other.txt", "1");
  // The pattern has no folder of its own, so this is where the search is to take place.
  set_current_model_folder(dir.path());
  WIN32_FIND_DATAW data{};
  HANDLE h = utf8_find_first_file("*.csv", &data);
  // Put back before the ASSERT, which could otherwise end the test with the temporary folder still
  // set.
  set_current_model_folder("");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u"r\u00e9sultats.csv");
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_TRUE(FindClose(h));
  // A null pattern is answered like a failed search, with INVALID_HANDLE_VALUE.
  EXPECT_EQ(utf8_find_first_file(nullptr, &data), INVALID_HANDLE_VALUE);
}
