#pragma once
// The renderer's output: every text the equation renderer makes goes through
// one replaceable printf-like routine, so the same rendering lands in the
// error log (log_wrap_printf), in the document output (docprintf) or in a
// buffer. The indentation the renderer raises and lowers around nested parts
// is the engine-wide count the error-log writer reads (log_wrap_indent);
// each output routine decides what to do with it.
#include <cstdint>
#include <string>

#include "engine/foundation/report.h"

using render_output_routine = void (*)(const char* format, ...);
// The current output routine; log_wrap_printf unless someone installs another.
extern render_output_routine render_output;

// The model's comment texts while the documentation output renders
// equations: a comment node names a byte offset into these bytes. Null
// (the default) prints no comments.
extern const char* render_comment_store;
extern uint32_t render_comment_store_bytes;
// Set while a macro definition is rendered: names keep their quotes, every
// name is followed by a blank, and comments stay silent.
extern int32_t render_macro_flag;

// The indentation (the error log's count); lowering never goes below 0.
int32_t render_indentation();
void render_indent_set(int32_t blanks);
void render_indent_add(int32_t blanks);

// An output routine that collects into render_buffer(): after a format that
// ends in a line feed it adds as many blanks as the indentation asks.
void render_buffer_printf(const char* format, ...) DELVO_PRINTF(1, 2);
std::string& render_buffer();

// Installs the buffer routine with an empty buffer and indentation 0 for
// its lifetime; the previous routine, buffer and indentation come back at
// its end.
class render_capture {
 public:
  render_capture();
  ~render_capture();
  render_capture(const render_capture&) = delete;
  render_capture& operator=(const render_capture&) = delete;
  const std::string& text() const { return render_buffer(); }

 private:
  render_output_routine saved_output_;
  std::string saved_buffer_;
  int32_t saved_indent_;
};

// The text with a backslash before every "'" and, with `flag`, also before
// every double quote and backslash. The text itself when nothing needed
// escaping, else a copy in scratch memory.
const char* escape_text(const char* text, int flag);

// Writes a long text in lines no wider than the document line width: the
// first line from column `start_column`, each cut after the last blank or tab
// before the width (at the width when there is none), the blanks after a cut
// skipped; each line ends in "\n" ("\\\n" with `continuation`) and the next
// one starts with `indent` tabs and counts from column 10.
void print_wrapped(int start_column, const char* text, int indent, int continuation);
