// The text section of a binary model: its settings lines and its graph and
// report definitions, read as text from an offset of the model file.
#include "engine/foundation/model_file_internal.h"
#include "engine/foundation/text_input.h"

namespace {
// The text of a model is UTF-8, as every text of the engine.
constexpr int TEXT_SECTION_UTF8 = -1;
}  // namespace

int read_model_text_section(model_db model, const char* path, uint32_t offset) {
  if (!input_file_push(path, offset, TEXT_SECTION_UTF8)) return 0;
  int set = 0;
  if (input_file_read_line(0) != 0) set = read_embedded_graph_definitions(model);
  input_file_pop();
  return set;
}

int (*embedded_graph_reader)(model_db model) = nullptr;
std::string (*model_definitions_text)(model_db model) = nullptr;

int read_embedded_graph_definitions(model_db model) {
  return embedded_graph_reader ? embedded_graph_reader(model) : 0;
}
