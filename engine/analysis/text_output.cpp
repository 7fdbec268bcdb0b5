// Text output records.
#include "engine/analysis/text_output.h"

#include <algorithm>
#include <cstdarg>

#include "engine/analysis/document_output.h"
#include "engine/foundation/report.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/windows/grid_output.h"
#include "engine/windows/output_window.h"
#include "engine/windows/text_view.h"
#include "engine/windows/ui_services.h"

namespace {
// Keeps the open text outputs, oldest first, and routes text written to one into its grid, or into
// its stored lines and its window if it has one. A record and its window point at each other, so
// closing the window frees the record, and freeing the record first cuts both links. The message
// display and custom reports reach these functions through hooks filled in at start-up.
std::vector<text_output*> open_records;

// The window was closed by the user or its host: the record goes with it.
void view_closed(text_view* view) {
  auto* record = static_cast<text_output*>(view->owner);
  if (record && record->view == view) free_text_output(record);
}

// The message display writes to the designated text output through this.
int write_text_output(text_output* output, const char* text) { return outwin_printf(0, output, 0, "%s", text); }
// Reports of the model's graph set are shown as text outputs.
void* open_report_output(const char* title, int32_t left, int32_t top, int32_t width, int32_t height,
                         const font_desc* font) {
  return open_text_output(title, left, top, width, height, 0, font);
}
void write_report_output(void* output, const char* text) {
  outwin_printf(0, static_cast<text_output*>(output), 0, "%s", text);
}

// The constructor of the one static object below fills the hooks during static initialization, so
// no explicit set-up call is needed.
struct fill_text_output_links {
  fill_text_output_links() {
    text_output_writer = write_text_output;
    report_output_links.open = open_report_output;
    report_output_links.write = write_report_output;
  }
} text_output_links_filled;

}  // namespace

text_output* open_text_output(const char* title, int32_t left, int32_t top, int32_t width, int32_t height, int,
                              const font_desc* font) {
  auto* record = new text_output;
  record->title = title ? title : "";
  record->left = left;
  record->top = top;
  record->width = width;
  record->height = height;
  if (font) {
    record->font = *font;
    record->has_font = true;
  }
  // Without a host window or a pending container the record gets no view, and its text is only
  // collected in `lines` and `partial`.
  if (output_host_window() || pending_output_container) {
    record->view = open_hosted_text_view(record->title.c_str(), font);
    if (record->view) {
      record->view->owner = record;
      record->view->close_action = view_closed;
    }
  }
  open_records.push_back(record);
  return record;
}

int outwin_printf(int, text_output* record, int scroll_to_end, const char* format, ...) {
  if (!record || !format) return 0;
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  // The grid path returns early, so nothing reaches the view, `lines` or `partial`. Text left
  // after the last break becomes a grid line at once instead of waiting for the next call: "a\nb"
  // adds two lines, "a\n" just one.
  if (record->grid) {
    size_t from = 0;
    while (from < text.size()) {
      size_t end = text.find('\n', from);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(from, end - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      grid_add_line(record->grid, line.c_str(), nullptr, nullptr, nullptr, 0, 0, nullptr, 0, 0);
      from = end + 1;
    }
    return static_cast<int>(text.size());
  }
  if (record->view) text_view_append(record->view, text, scroll_to_end);
  // An unfinished line carries over between calls: "ab" followed by "c\n" stores the single line
  // "abc".
  for (char c : text) {
    if (c == '\n') {
      record->lines.push_back(record->partial);
      record->partial.clear();
    } else if (c != '\r') {
      record->partial += c;
    }
  }
  return static_cast<int>(text.size());
}

int free_text_output(text_output* record) {
  if (!record) return 1;
  // Runs while the record is still whole and listed, so the action can read its fields.
  if (record->destroy_action) record->destroy_action(record);
  if (text_view* view = record->view) {
    // Both links are cut before the view is freed, so that closing it cannot come back through
    // view_closed and free the record a second time.
    record->view = nullptr;
    view->close_action = nullptr;
    view->owner = nullptr;
    detach_output_record(view->record, false);
    free_text_view(view);
  }
  // The list, the current output and the document must all drop the pointer before the delete, or
  // they would keep a dangling one.
  open_records.erase(std::remove(open_records.begin(), open_records.end(), record), open_records.end());
  if (current_output_record == record) current_output_record = nullptr;
  document_forget_output(record);
  delete record;
  return 1;
}

// This is the live list, not a copy: freeing a record while iterating over it invalidates the
// iterators.
const std::vector<text_output*>& open_text_outputs() { return open_records; }
