// A diagnostic entry for host programs: the saved series of a run file as a
// tab-separated table, one column per saved element and one row per saved
// time.
#include <climits>
#include <string>

#include "engine/simulation/export_text.h"
#include "engine/foundation/engine_lock.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/engine_state.h"
#include "engine/simulation/engine_call.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_held.h"
#include "engine/simulation/run_own.h"

// Opens the run file (the run-file extension is added, the name resolved
// against the model folder) and writes its saved series as a tab-separated
// table into the buffer (cut to its size, always ended): a header line "Time"
// and one name per saved element, then one line per saved time, numbers in
// "%g". Returns the full length, or 0 when the engine did not start or the
// run could not be read (the engine's messages say why).
DELVO_EXPORT int trevik_run_table(const char* run_name, char* buffer, int size) {
  engine_entry_lock lock;
  if (!engine_ensure_started()) return 0;
  int32_t nesting = engine_call_nesting;
  try {
    ++engine_call_nesting;
    const char* name = run_name ? run_name : "";
    // A length request keeps the table for the text request after it.
    if (!buffer || size <= 0) {
      int64_t length = run_table_length(name);
      --engine_call_nesting;
      finish_engine_call();
      return length > INT_MAX ? 0 : static_cast<int>(length);
    }
    std::string text = take_run_table_text(name);
    --engine_call_nesting;
    finish_engine_call();
    if (text.empty()) return 0;
    return export_text(text, buffer, size);
  } catch (...) {
    engine_call_nesting = nesting;
    return 0;
  }
}

namespace {

struct host_writer {
  int (*write)(void* context, const char* text, int length);
  void* context;
};

bool write_to_host(void* context, const char* text, size_t length) {
  const host_writer* host = static_cast<const host_writer*>(context);
  while (length > 0) {
    int piece = static_cast<int>(length < (size_t{1} << 30) ? length : size_t{1} << 30);
    if (!host->write(host->context, text, piece)) return false;
    text += piece;
    length -= static_cast<size_t>(piece);
  }
  return true;
}

}  // namespace

// The same table written a piece at a time through the host's `write`
// (text, length; nonzero to go on), so that a host writing it to a file
// never holds the whole table. Returns 1 when all of it was written; 0 when
// the engine did not start, the run could not be read (nothing was written
// then) or `write` answered 0.
DELVO_EXPORT int trevik_run_table_write(const char* run_name, int (*write)(void* context, const char* text, int length),
                                        void* context) {
  engine_entry_lock lock;
  if (!write || !engine_ensure_started()) return 0;
  int32_t nesting = engine_call_nesting;
  try {
    ++engine_call_nesting;
    host_writer host{write, context};
    bool written = write_run_table(run_name ? run_name : "", write_to_host, &host);
    --engine_call_nesting;
    finish_engine_call();
    return written ? 1 : 0;
  } catch (...) {
    engine_call_nesting = nesting;
    return 0;
  }
}

// The run a host is about to make under `run_name` is its scratch run,
// whose file it would only read back for the table and remove: the engine
// keeps that run in memory for the table entries instead of writing the
// file (a plain run; one with a save list, a stepped or minimal-memory run
// writes its file as before). Anything else that reads the run by its name
// finds no file. Returns 1, or 0 when the engine did not start.
DELVO_EXPORT int trevik_scratch_run(const char* run_name) {
  engine_entry_lock lock;
  if (!engine_ensure_started()) return 0;
  try {
    hold_run_named(run_name);
    return 1;
  } catch (...) {
    return 0;
  }
}

// The runs a host makes under `run_name` from now on are its own: each is
// read back (its table, the tools' graphs, anything asking for the run by
// that name in this process) from the file the engine wrote, held open from
// before the file took its name, so that another process writing a run of
// that name meanwhile is never read in its place. Returns 1, or 0 when the
// engine did not start.
DELVO_EXPORT int trevik_own_run(const char* run_name) {
  engine_entry_lock lock;
  if (!engine_ensure_started()) return 0;
  try {
    own_run_named(run_name);
    return 1;
  } catch (...) {
    return 0;
  }
}
