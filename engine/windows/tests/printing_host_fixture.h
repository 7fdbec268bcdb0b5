#pragma once
// A host window for engine outputs, with the engine's window classes and
// settings, messages by number, and a recording printer whose pages land in
// a folder of the test's own.
#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/printing/printers.h"
#include "platform/profile/profile.h"
#include "platform/responder/responder.h"
#include "platform/tests/window_test_log.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

class printing_host_fixture : public window_test::fixture {
 protected:
  // The host window's rectangle; a derived fixture may set another in its
  // constructor.
  RECT host_rect{0, 0, 400, 300};

  void SetUp() override {
    window_test::fixture::SetUp();
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    set_default_settings();
    ASSERT_EQ(register_window_classes(), 1);
    plat_profile_write("win.ini", "Printing", "Folder", prints_.path());
    plat_profile_write("win.ini", "Printing", "Resolution", "75");
    plat_printers();  // the profile's printer list
    plat_clear_recording_printer_log();
    set_chosen_printer(PLAT_RECORDING_PRINTER);
    clear_shown_messages();
    host = window_test::make("host", WS_POPUP | WS_VISIBLE, host_rect);
    output_target_window = handle_id(host);
  }
  void TearDown() override {
    plat_set_printers_failing(false);
    output_target_window = 0;
    graph_window_links = {};
    window_test::fixture::TearDown();
    unregister_window_classes();
    set_chosen_printer(nullptr);
    plat_responder_clear_rules();
    lang_file_load(1, nullptr);
  }
  delvo_test::scoped_registry registry_;
  delvo_test::temp_dir prints_;
  HWND host{};
};
