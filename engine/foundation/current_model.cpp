// The current model and its replacement.
#include "engine/foundation/current_model.h"

model_db current_model = 0;
uint8_t current_model_status = 0;
int32_t current_model_identifier = 0;
uint8_t current_model_changed = 0;
uint32_t current_model_serial = 0;
current_model_services current_model_links = {};

namespace {

std::string& file_slot() {
  static std::string file;
  return file;
}

void free_if_owned(model_db model, uint8_t status) {
  if (model && status != CURRENT_MODEL_NOT_OWNED) model_free(model);
}

}  // namespace

const std::string& current_model_file() { return file_slot(); }

void set_current_model(model_db model, uint8_t status, const char* file_name) {
  file_slot() = file_name ? file_name : "";
  model_db old = current_model;
  uint8_t old_status = current_model_status;
  current_model = model;
  ++current_model_serial;
  current_model_status = status;
  current_model_identifier = 0;
  if (old != model) free_if_owned(old, old_status);
}

void reset_current_model(int32_t identifier) {
  bool keep_live_series = identifier != 0 && identifier == current_model_identifier;
  model_db old = current_model;
  uint8_t old_status = current_model_status;
  if (old && current_model_links.leaving) current_model_links.leaving(old, old_status);

  // The old model stays valid until the new one is made: a failure while
  // making it leaves the engine with a current model.
  model_db fresh = new_empty_model("", 1);
  current_model = fresh;
  ++current_model_serial;
  current_model_status = CURRENT_MODEL_EMPTY;
  file_slot().clear();
  current_model_identifier = 0;
  if (old && old != fresh) free_if_owned(old, old_status);

  // A kept identifier means the host reloads the same model: the live series
  // of its interactive run still fit.
  if (!keep_live_series) current_model_changed = 1;
  if (current_model_links.made) current_model_links.made(fresh);
}

void discard_current_model() {
  free_if_owned(current_model, current_model_status);
  current_model = 0;
  ++current_model_serial;
  current_model_status = 0;
  current_model_identifier = 0;
  file_slot().clear();
}

bool current_model_is_empty() { return current_model == 0 || current_model_status == CURRENT_MODEL_EMPTY; }
