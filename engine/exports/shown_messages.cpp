// Diagnostic entries for host programs: the messages the engine has shown,
// so that a program without windows, or a library whose engine holds its
// boxes, can pass them on to its user.
#include <string>

#include "engine/simulation/export_text.h"
#include "engine/foundation/engine_lock.h"
#include "engine/windows/ui_services.h"

namespace {

// The recorded messages, one per line ("label text" or the text alone),
// copied into the buffer (cut to its size, always ended); the full length.
int copy_messages(char* buffer, int size, bool held_only, int min_level) {
  std::string text;
  for (const shown_message& m : shown_messages())
    if ((!held_only || m.held) && m.level >= min_level) text += shown_message_line(m.label, m.text);
  return export_text(text, buffer, size);
}

}  // namespace

// The messages shown since the last clear. With `clear` and a buffer, the
// record is emptied once it has been copied.
DELVO_EXPORT int trevik_shown_messages(char* buffer, int size, int clear) {
  engine_entry_lock lock;
  try {
    int length = copy_messages(buffer, size, false, 0);
    if (clear && buffer) clear_shown_messages();
    return length;
  } catch (...) {
    return 0;
  }
}

// The box-level messages of `min_level` and up that no box showed since they
// were last taken (the engine a library loads holds them), so that a host
// whose command failed can tell its user why. With `take` every held message
// counts as told from then on; the record itself stays as it was.
DELVO_EXPORT int trevik_held_messages(char* buffer, int size, int min_level, int take) {
  engine_entry_lock lock;
  try {
    int length = copy_messages(buffer, size, true, min_level);
    if (take) forget_held_messages();
    return length;
  } catch (...) {
    return 0;
  }
}

// The highest level of the messages shown since the last clear (0 none), so
// that a host can tell a refusal from a notice without parsing the texts.
DELVO_EXPORT int trevik_shown_messages_level() {
  engine_entry_lock lock;
  return shown_messages_level();
}

// From a nonzero `write` on, every message shown goes to it as it comes (a
// line as trevik_shown_messages gives it, and its length) instead of into
// the record, which keeps only its level for trevik_shown_messages_level;
// a null `write` records them again. A host running a long command file
// so tells its user each line's messages as they come and holds none.
DELVO_EXPORT int trevik_pass_messages(void (*write)(void* context, const char* line, size_t length), void* context) {
  engine_entry_lock lock;
  message_passer = write;
  message_passer_context = write ? context : nullptr;
  return 1;
}
