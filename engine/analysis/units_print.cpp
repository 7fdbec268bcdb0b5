// Units values in documents.
#include "engine/analysis/units_print.h"

#include <string>

#include "engine/analysis/document_output.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"

namespace {
// Writes units values as labelled lines to the current document. units_product_text reuses that
// printer by starting a line-list document, printing the product into it and reading the last line
// back.
constexpr int MSG_NO_UNITS = 1812;
constexpr int PRODUCT_DOCUMENT_SIZE = 512;
}  // namespace

void print_units_value(const char* label, model_db model, const units_value* value) {
  const char* text = label ? label : "";
  if (*text == '\n') {
    docprintf("\n");
    ++text;
  }
  // A null value prints as dimensionless.
  docprintf("%s%s\n", text, units_value_text(model, value ? value : units_dimensionless()).c_str());
}

const char* units_product_text(model_db model, int32_t first, int32_t second) {
  const units_value* a = model_valid_index(model, first) ? variable_units(first, model) : nullptr;
  const units_value* b = model_valid_index(model, second) ? variable_units(second, model) : nullptr;
  if (!a || !b) return message_text(MSG_NO_UNITS);
  begin_document(PRODUCT_DOCUMENT_SIZE, PRODUCT_DOCUMENT_SIZE, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  print_units_value("", model, units_multiply(a, b));
  const std::vector<std::string> lines = document_lines();
  // lines is local, so its text is copied before the pointer is returned; no lines give an empty
  // string.
  return scratch_strdup(lines.empty() ? "" : lines.back().c_str());
}
