/*
 * Gives the screen tests a controlled environment and a source of old files. screens_test installs
 * a screen_services object as the controls' services before each test and removes it afterwards; a
 * test sets its public fields to steer the answers and reads back the boxes and calls it recorded.
 * old_screen stands apart from that: a test sets a version and some fields, and bytes() returns
 * the record to be written to disk and opened. State kept outside the fixture, such as verified
 * passwords and the control id counter, is reset between tests.
 */
#pragma once
// The screens' tests: a stand-in for the rest of Delvo behind the controls'
// services (a project's folders and open mode, message boxes and password
// entries recorded), and old screen records written byte by byte as their
// writers laid them out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/framework/afx_archive.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control_services.h"
#include "ui/controls/design_state.h"
#include "ui/screens/screen_view.h"

class screen_services : public control_services {
 public:
  // The tests use 2 for the designer and 5 for the runtime player.
  int app_type = 2;
  int open_mode = 0;
  CString project_folder, screens_folder, mini_folder, common_folder, project_file;
  std::vector<std::string> boxes;                 // message texts shown
  std::vector<std::pair<int, std::string>> calls;  // CommandProc code and text
  std::vector<std::string> passwords;             // entries the password prompt gives, in turn
  int box_answer = IDOK;
  float scale_x = 1.0f, scale_y = 1.0f;

  // Queries of code 104 that the switch knows are answered and leave no trace in calls. Everything
  // else is recorded and answered with 1.
  int CommandProc(int code, intptr_t sub, void* data) override {
    if (code == 104) {
      // With null data the query still succeeds and nothing is written.
      auto text = [&](const CString& value) {
        if (data) *static_cast<CString*>(data) = value;
        return 1;
      };
      switch (sub) {
        case 8: return text(project_file);
        case 13: return text(mini_folder);
        case 20: return text(project_folder);
        case 23: return text(screens_folder);
        case 76: return text(common_folder);
        case 131: return open_mode;
        // The project keeps the factors that fit the controls to the window.
        case 161: scale_x = *static_cast<float*>(data); return 1;
        case 162: scale_y = *static_cast<float*>(data); return 1;
        case 163: *static_cast<float*>(data) = scale_x; return 1;
        case 164: *static_cast<float*>(data) = scale_y; return 1;
        default: break;
      }
    }
    std::string t;
    // Only these codes have their data read as UTF-16 text; others are logged with an empty
    // string. A 104 query missing from the switch also lands here, so its data must be text or
    // null.
    if ((code == 7 || code == 2 || code == 104) && data) t = CString(static_cast<const char16_t*>(data)).ToUtf8();
    calls.push_back({code, t});
    return 1;
  }
  int MessageBox(const CString& text, const CString&, UINT) override {
    boxes.push_back(text.ToUtf8());
    return box_answer;
  }
  // Each entry is used once. When none is left the prompt counts as cancelled and the caller's
  // string is untouched.
  int PasswordDialog(int, CString* entry) override {
    if (passwords.empty()) return IDCANCEL;
    *entry = CString::FromUtf8(passwords.front());
    passwords.erase(passwords.begin());
    return IDOK;
  }
  int GetAppType() override { return app_type; }
  int ProfileInt(const char16_t*, const char16_t*, int fallback) override { return fallback; }
};

class screens_test : public ::testing::Test {
 protected:
  screen_services services;
  delvo_test::temp_dir dir;
  void SetUp() override {
    SetControlServices(&services);
    // Restarting the counter keeps control ids independent of the tests that ran before.
    CControl::ResetControlIdCounter(500);
    // A password verified once is not asked for again, so one left from an earlier test would hide
    // a prompt.
    ForgetVerifiedPasswords();
    services.project_folder = CString::FromUtf8(dir.path());
    // Only the paths are set here; a test that needs the folders creates them.
    services.screens_folder = CString::FromUtf8(dir.file("SCREENS/"));
    services.mini_folder = CString::FromUtf8(dir.file("MINI SCREENS/"));
    services.common_folder = CString::FromUtf8(dir.file("COMMON/"));
    services.project_file = CString::FromUtf8(dir.file("Sample.qnp"));
  }
  void TearDown() override {
    MiniScreenDocs().clear();
    DeleteDesignState();
    ForgetVerifiedPasswords();
    // Done last, so the cleanup above still has its services. The pointer must not outlive the
    // fixture that owns the object.
    SetControlServices(nullptr);
  }
  CString path(const std::string& name) const { return CString::FromUtf8(dir.file(name)); }
};

// A screen record as the writer of one version laid it out, field by
// field; what that version did not write is left out.
struct old_screen {
  uint32_t major = 51, minor = 468;
  int32_t fill = 0x00C0C0C0;
  struct command {
    int action, type;
    const char16_t* text;
  };
  std::vector<command> activation, deactivation;
  std::vector<const char16_t*> oldest_second_list;  // the discarded list of the oldest files
  int continue_if_false = 0;
  std::u16string password;
  int ask = 1;
  int bmp_type = 2, gradient_type = 1, default_fill = 0;
  int32_t gradient = 0x00FF8000;
  const char16_t* bitmap = u"back.bmp";
  int tab_disabled = 0;
  int mini_x = 33, mini_y = 44;

  // Builds count only from version 51 on: 23/400 fails from(142) because of its major number,
  // while 51/363 passes it.
  bool from(uint32_t build) const { return major >= 51 && minor >= build; }

  // The order of the writes is the file format, and each condition marks where a field came in.
  // The damaged-file test patches fixed offsets, so a change ahead of the command lists moves its
  // targets.
  std::vector<uint8_t> bytes() const {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      ar << static_cast<DWORD>(major);
      if (major >= 20) ar << static_cast<DWORD>(minor);
      if (from(119)) ar << 5;
      ar << fill << 10 << 20 << 330 << 220;
      ar.WriteCount(0);  // drawn shapes
      ar.WriteCount(0);  // controls
      if (from(433)) {
        // These lists go through the product's own writer, with 51/468 passed whatever this
        // record's build is.
        for (const auto* list : {&activation, &deactivation}) {
          PROP_COMMANDBTN record;
          record.bContinueIfFalse = continue_if_false;
          for (const command& c : *list) record.commands.Add({c.action, c.text, c.type});
          CCommandBtn::SerializeLook(record, ar, 51, 468);
        }
      } else if (major < 20 || (major == 20 && minor == 0)) {
        ar.WriteCount(activation.size());
        for (const command& c : activation) ar << CString(c.text);
        ar.WriteCount(oldest_second_list.size());
        for (const char16_t* t : oldest_second_list) ar << CString(t);
      } else {
        for (const auto* list : {&activation, &deactivation}) {
          ar << int(list->size()) << continue_if_false;
          for (const command& c : *list) ar << c.action << CString(c.text) << c.type;
        }
      }
      if (major > 20 || (major == 20 && minor >= 2)) {
        // The length is written even when it is 0; the characters and the flag are not.
        ar << int(password.size());
        if (!password.empty()) {
          for (char16_t c : password) {
            // Before build 363 only the low byte of each character is kept, so passwords for such
            // records must stay within one byte per character.
            if (from(363)) ar << static_cast<WORD>(c - SCREEN_PASSWORD_ADDEND);
            else ar << static_cast<BYTE>(c - SCREEN_PASSWORD_ADDEND);
          }
          if (from(64)) ar << ask;
        }
      }
      if (major >= 2) ar << bmp_type << CString(bitmap) << gradient_type << gradient;
      if (major >= 20) ar << default_fill;
      if (from(142)) ar << 1 << CString(u"503") << CString(u"Other.QNN");
      if (from(147)) ar << 1 << 0 << 1 << 0 << 0 << 0;
      // These two values sit between two groups of build 147, which is why those groups cannot be
      // joined.
      if (from(149)) ar << 1 << 0;
      if (from(147)) ar << CString(u"Parent.QNN");
      if (from(176))
        ar << CString(u"A title") << CString(u"open()") << 0 << CString(u"close()") << 1 << 1 << CString(u"instead()");
      if (from(178)) ar << 1;
      ar << static_cast<WORD>(3503);
      if (from(332)) {
        ar << 1 << CString(u"dropped");
        // The leading 3 counts the values after it. The string, float, double and other groups
        // around it are built the same way, and the last one also gives its three bytes a length.
        ar << 3 << mini_x << mini_y << 99;
        ar << 2 << tab_disabled << 7;
        ar << 1 << 1.5f;
        ar << 1 << 2.5;
        ar << 1 << static_cast<DWORD>(9);
        ar << 1 << 3 << static_cast<BYTE>(1) << static_cast<BYTE>(2) << static_cast<BYTE>(3);
      }
      ar.WriteCount(0);  // embedded items
      // Flushes the archive's buffer into the file before its length is taken.
      ar.Close();
    }
    std::vector<uint8_t> out(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
  }
};
