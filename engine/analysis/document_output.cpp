#include "engine/analysis/document_output.h"

#include <cstdarg>

#include "engine/analysis/text_output.h"
#include "engine/foundation/report.h"

int32_t document_line_width = 512;
int32_t document_join_mode = 0;

namespace {

struct document_context {
  int width = 512;
  int line_limit = 512;
  std::string line;
  std::vector<std::string> lines;
  bool line_cut = false;
  text_output* record = nullptr;  // the output record the document writes into, if any
};

document_context& current() {
  static document_context context;
  return context;
}

void end_line(document_context& doc) {
  if (static_cast<int>(doc.lines.size()) < doc.line_limit) doc.lines.push_back(doc.line);
  if (doc.record) doc.record->lines.push_back(doc.line);
  doc.line.clear();
  doc.line_cut = false;
}

void append(document_context& doc, const std::string& text) {
  for (char c : text) {
    if (c == '\n') {
      end_line(doc);
      continue;
    }
    if (static_cast<int>(doc.line.size()) >= doc.width) {
      if (!doc.line_cut) {
        doc.line_cut = true;
        report_message(LEVEL_ERROR, "%s", doc.line.c_str());
        report_message(LEVEL_INTERNAL, "Tried to create too long a line in docprintf");
      }
      continue;
    }
    doc.line += c;
  }
  if (doc.record) doc.record->partial = doc.line;
}

}  // namespace

void begin_document(int width, int line_limit, int, int, void* output, int) {
  document_context& doc = current();
  doc = document_context{};
  doc.record = static_cast<text_output*>(output);
  if (doc.record) doc.line = doc.record->partial;
  doc.width = width > 0 ? width : document_line_width;
  doc.line_limit = line_limit > 0 ? line_limit : 512;
}

void docprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  append(current(), text);
}

const std::vector<std::string>& document_lines() { return current().lines; }

void document_forget_output(const void* output) {
  document_context& doc = current();
  if (output && doc.record == output) doc.record = nullptr;
}
