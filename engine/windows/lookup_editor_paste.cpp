// Points pasted into the lookup editor from the clipboard's text, as a
// spreadsheet or another program copies them: two columns (x and y on each
// line), or two rows (the x values, then the y values), or one row of y
// values whose x the user gives by a start and a step. Labels before the
// numbers (a column or row heading) are skipped.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/compile_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/windows/lookup_editor.h"
#include "engine/windows/lookup_editor_clipboard.h"
#include "engine/windows/lookup_editor_points.h"
#include "engine/windows/lookup_editor_state.h"
#include "engine/windows/ui_services.h"
#include "platform/win32/clipboard.h"

namespace {

constexpr int MSG_PASTE_QUESTION = 772;
constexpr int MSG_START_X = 773;
constexpr int MSG_STEP_X = 774;
constexpr int MSG_NO_TEXT = 775;
constexpr size_t QUESTION_BYTES = 40;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

int blank_fields(const std::string& line) {
  int n = 0;
  for (size_t i = 0; i < line.size(); ++i)
    if (!blank(line[i]) && (i == 0 || blank(line[i - 1]))) ++n;
  return n;
}

// After the first tab or comma (the whole line when there is none).
size_t after_label(const std::string& line) {
  size_t at = line.find_first_of("\t,");
  return at == std::string::npos ? line.size() : at + 1;
}

// Fields separated by tabs or commas; a trailing separator adds none.
std::vector<std::string> separated_fields(const std::string& text) {
  std::vector<std::string> fields;
  std::string field;
  bool any = false;
  for (char c : text) {
    if (c == '\t' || c == ',') {
      fields.push_back(field);
      field.clear();
      any = false;
    } else if (c != '\r' && c != '\n') {
      field += c;
      any = true;
    }
  }
  if (any) fields.push_back(field);
  return fields;
}

bool read_g(const std::string& text, float* v) { return std::sscanf(text.c_str(), "%g", v) == 1; }

// An answer to the start or step question; false when cancelled or empty.
bool ask_number(int message, const char* proposal, float* value) {
  const char* answer = ask_user_text(message_text(message), proposal);
  return answer && *answer && read_g(answer, value);
}

}  // namespace

bool read_pasted_points(const char* given) {
  std::string text = given ? given : "";
  size_t from = 0;
  while (from < text.size() && blank(text[from])) ++from;
  text.erase(0, from);
  while (!text.empty() && blank(text.back())) text.pop_back();
  if (text.empty()) return false;
  const char first = text[0];
  const bool labels = !(first == '-' || first == '+' || std::isdigit(static_cast<unsigned char>(first)));
  std::vector<std::string> lines = lines_of(text);
  if (labels) lines[0].erase(0, after_label(lines[0]));

  size_t line = labels ? 1 : 0, pairs = 0;
  while (line < lines.size() && blank_fields(lines[line]) == 2) {
    ++pairs;
    ++line;
  }
  lookup_editor_state& e = lookup_editor;
  const bool columns = pairs + (labels ? 1 : 0) > 2 && line == lines.size();
  float start = 0, step = 1;
  std::vector<float> xs, ys;
  if (columns) {
    for (size_t l = labels ? 1 : 0; l < lines.size(); ++l) {
      const std::string& s = lines[l];
      const char* p = s.c_str();
      char* end = nullptr;
      float x = std::strtof(p, &end);
      float y = std::strtof(end, nullptr);
      xs.push_back(x);
      ys.push_back(y);
    }
  } else {
    std::vector<std::string> x_fields, y_fields;
    if (lines.size() >= 2) {
      x_fields = separated_fields(lines[0]);
      std::string rest = lines[1].substr(labels ? after_label(lines[1]) : 0);
      for (size_t l = 2; l < lines.size(); ++l) rest += "\n" + lines[l];
      y_fields = separated_fields(rest);
    } else {
      y_fields = separated_fields(lines[0]);
      ask_number(MSG_START_X, "0", &start);
      ask_number(MSG_STEP_X, "1", &step);
    }
    const size_t n = y_fields.size();
    for (size_t i = 0; i < n; ++i) {
      float x = start + float(i) * step;
      float y = i < e.y.size() ? e.y[i] : 0.0f;
      if (i < x_fields.size()) read_g(x_fields[i], &x);
      read_g(y_fields[i], &y);
      xs.push_back(x);
      ys.push_back(y);
    }
  }
  if (xs.empty()) return false;
  sort_lookup_points(xs.data(), ys.data(), int32_t(xs.size()));
  e.x = std::move(xs);
  e.y = std::move(ys);
  refresh_lookup_rows(true);
  return true;
}

void paste_lookup_points() {
  std::string text;
  bool have = false;
  if (OpenClipboard(lookup_editor.dialog)) {
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
      if (const char* at = static_cast<const char*>(GlobalLock(data))) {
        text = at;
        have = true;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  if (!have) {
    report_in_dialog(MSG_NO_TEXT);
    return;
  }
  if (ask_yes_no(message_text(MSG_PASTE_QUESTION), text.substr(0, QUESTION_BYTES).c_str()) != 1) return;
  read_pasted_points(text.c_str());
}
