#pragma once
// A project's start screen in libDelvoU.so as a host loads it (the real
// core, controls and engine), its view in a frame shown on the X display:
// for the tests and the benchmark that watch a screen while the model runs.
// A presenter must be installed (host_display_open) before start.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/framework/afxwin.h"
#include "tests/support/platform_scope.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "tests/support/temp_dir.h"

class delvo_screen_host {
 public:
  delvo_screen_host();
  ~delvo_screen_host();

  // Writes the sample project around `model` with `screen` as its start
  // screen, loads the library as a host of `type` loads it (5 the player,
  // 2 the designer, with the property editor) and opens the project in the
  // frame; false with `error` set when any of it fails.
  bool start(const std::string& model, const delvo_test::screen_spec& screen, int type = 5);
  // Closes the project, the frame and the library (the destructor does it
  // too).
  void stop();
  // Handles the messages that wait (painting first of all) and has the
  // display show the result: the frame reaches the X server.
  void pump();
  // Runs the messages through the library's filter, as the host's loop
  // does (the display's input arrives among them), until `done` holds or
  // `ms` milliseconds of real time have passed; whether `done` held.
  bool run_until(const std::function<bool()>& done, int ms = 10000);
  // The library's CommandProc.
  int command(int code, intptr_t sub, void* data);
  // The value of a model variable now.
  float value(const char16_t* name);

  HWND frame() const { return frame_.GetSafeHwnd(); }
  CWnd* view() const { return view_; }
  std::string error;

 private:
  class app;
  delvo_test::temp_dir dir_;
  std::unique_ptr<delvo_test::scoped_current_directory> here_;
  std::unique_ptr<app> app_;
  HMODULE lib_ = nullptr;
  int (*command_)(int, intptr_t, void*) = nullptr;
  int (*filter_)(MSG*) = nullptr;
  CWnd frame_;
  CWnd* view_ = nullptr;
};
