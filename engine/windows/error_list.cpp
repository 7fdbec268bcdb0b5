// Error lists of models: text outputs titled after their model.
#include "engine/windows/error_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/message_window.h"
#include "engine/windows/text_view.h"

model_db error_list_model = 0;

namespace {

constexpr int MSG_ERROR_LIST_NOT_OPENED = 1745;
constexpr int MSG_ERROR_LIST_TITLE = 1746;
constexpr int MSG_ERROR_LIST_UNNAMED = 1747;

struct error_list_link {
  model_db model;
  text_view* view;
};

std::vector<error_list_link>& links() {
  static std::vector<error_list_link> all;
  return all;
}

// Closing a list unlinks it from its model before the view goes.
void forget_list(text_view* view) {
  auto& all = links();
  all.erase(std::remove_if(all.begin(), all.end(), [view](const error_list_link& l) { return l.view == view; }),
            all.end());
  free_text_view(view);
}

// A freed model's list stays open as it is, but no longer takes messages:
// its handle may come back for another model, which gets a list of its own.
void unlink_freed_model(model_db model) {
  auto& all = links();
  all.erase(std::remove_if(all.begin(), all.end(), [model](const error_list_link& l) { return l.model == model; }),
            all.end());
}

// The model's own name: its root group without the leading dot.
std::string model_name(model_db model) {
  if (!model) return {};
  const char* group = var_name(model, static_cast<int32_t>(model_word_of(model, MDB_ROOT_GROUP)));
  if (!group) return {};
  return *group == '.' ? group + 1 : group;
}

}  // namespace

text_view* error_list_of(model_db model) {
  for (const error_list_link& l : links())
    if (l.model == model) return l.view;
  return nullptr;
}

model_db error_list_owner(const text_view* view) {
  for (const error_list_link& l : links())
    if (l.view == view) return l.model;
  return 0;
}

int error_list_write(int level, const char* label, const char* text) {
  const model_db model = error_list_model ? error_list_model : current_model;
  text_view* list = error_list_of(model);
  if (!list) {
    const std::string name = model_name(model);
    const std::string title = name.empty() ? std::string(message_text(MSG_ERROR_LIST_UNNAMED))
                                           : std::string(message_text(MSG_ERROR_LIST_TITLE)) + name;
    list = open_text_view(title.c_str(), message_window_parent, RECT{0, 0, 480, 240}, nullptr);
    if (!list) {
      report_numbered(LEVEL_RECOVER, MSG_ERROR_LIST_NOT_OPENED);
      return level;
    }
    list->close_action = forget_list;
    add_model_free_hook(unlink_freed_model);
    links().push_back({model, list});
  }
  text_view_printf(0, list, message_window_keep_position ? 0 : 1, "%s%s", label ? label : "", text ? text : "");
  return static_cast<int>(list->text.size());
}
