// The graph sets in the engine: the table at start-up, the loaders of a
// model's text section, of settings line 8 and of SPECIAL>READCUSTOM, the
// writer's copy of the definitions and the end of a model's sets.
#include <string>

#include "engine/foundation/current_model.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_lines.h"
#include "engine/foundation/text_paths.h"
#include "engine/simulation/graph_sets.h"

namespace {

int read_embedded(model_db model) { return load_graph_set(model, nullptr, true, false, false); }

std::string definitions_text(model_db model) {
  const graph_set* set = graph_set_at(model_byte_of(model, MDB_BYTE_GRAPH_SET));
  return set && !set->free && set->owner == model ? set->source_text : std::string();
}

// Settings line 8: a definition file of its own, reused when the engine is
// embedded and the set is loaded already.
int load_settings_graph_file(model_db, const char* path) {
  return load_graph_set(0, path, false, true, engine_settings.embedded_mode != 0);
}

}  // namespace

int read_custom_definitions(const char* path) {
  install_graph_set_loaders();
  free_unused_graph_sets(true);
  int index = load_graph_set(0, path, false, false, false);
  if (!index || index > 255 || !current_model) return 0;
  model_byte_of(current_model, MDB_BYTE_GRAPH_SET) = static_cast<uint8_t>(index);
  model_parts_of(current_model)->settings.graph_file = path_relative_to(nullptr, path);
  return index;
}

void install_graph_set_loaders() {
  create_graph_set_table(2);
  embedded_graph_reader = read_embedded;
  model_definitions_text = definitions_text;
  add_model_free_hook(free_model_graph_sets);
  settings_lines_links.load_graph_file = load_settings_graph_file;

}
