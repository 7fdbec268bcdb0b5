/*
 * Prints one equation record through a freshly begun 60-column document, which has to be begun
 * before the record is rendered; a null model or a zero record returns 0 before any output is
 * opened.
 */
#include "engine/analysis/document_echo.h"

#include "engine/analysis/document_output.h"
#include "engine/equations/render_expression.h"
#include "engine/windows/ui_services.h"

namespace {
constexpr int32_t ECHO_SIZE = 256;
constexpr int32_t ECHO_WIDTH = 60;
}  // namespace

int echo_equation_to_messages(model_db model, uint32_t record, int32_t) {
  if (!model || !record) return 0;
  if (designated_message_output)
    begin_document(ECHO_SIZE, ECHO_WIDTH, 0, DOCUMENT_TEXT_SCROLLED, designated_message_output, nullptr);
  else
    begin_document(ECHO_SIZE, ECHO_WIDTH, 0, DOCUMENT_MESSAGES, nullptr, nullptr);
  print_equation_record(model, record);
  docprintf("\n");
  return 0;
}
