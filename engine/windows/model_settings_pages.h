#pragma once
// The pages of a model settings sheet that a host may build (the engine
// never opens them itself): model information and password, model flags,
// name=value entries, and the model's graph sets. One procedure serves all
// pages; a page is known by its controls.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/dialogs.h"

// A copy of one of the model's graph sets, its definitions block cloned.
struct settings_graph_set {
  std::string name;
  uint32_t definitions = 0;  // handle block, freed with the record
};

struct model_settings_record {
  std::string information;
  std::string password;
  uint8_t flags = 0;         // bit 1 check 863; 2, 4, 64 inverted from 870, 871, 872; 16 from 866; 128 from 865
  uint8_t second_flags = 0;  // bit 1 from 862
  bool information_read_only = false;
  bool passwords_allowed = true;
  int password_state = 0;  // 0 none, 1 set, 2 changed on the page
  bool error = false;
  std::vector<std::string> entries;  // "name=value"
  bool entries_edited = false;
  // The model's graph sets, copied when the graph-set page first shows.
  std::vector<settings_graph_set> graph_sets;
  bool graph_sets_copied = false;
  model_settings_record() = default;
  model_settings_record(const model_settings_record&) = delete;
  model_settings_record& operator=(const model_settings_record&) = delete;
  ~model_settings_record();
};
// The record the pages edit; null (the default) leaves them empty.
extern model_settings_record* settings_pages_record;

// Templates of the four pages.
constexpr int TEMPLATE_SETTINGS_INFORMATION = 232;
constexpr int TEMPLATE_SETTINGS_FLAGS = 233;
constexpr int TEMPLATE_SETTINGS_ENTRIES = 234;
constexpr int TEMPLATE_SETTINGS_GRAPHS = 235;
// The apply command the sheet sends to each page.
constexpr int SETTINGS_APPLY = 868;
// The longest password entry.
constexpr int PASSWORD_LIMIT = 99;

// Exported by name, as hosts bind it.
extern "C" __attribute__((visibility("default"))) INT_PTR model_password_proc(HWND page, UINT message,
                                                                              WPARAM wparam, LPARAM lparam);
