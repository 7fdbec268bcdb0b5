// A diagnostic entry for host programs: the messages the engine has shown,
// so that a program without windows can pass them on to its user.
#include <algorithm>
#include <string>

#include "engine/simulation/export_text.h"
#include "engine/foundation/engine_lock.h"
#include "engine/windows/ui_services.h"

// Writes the messages shown since the last clear, one per line ("label text"
// or the text alone), into the buffer (cut to its size, always ended) and
// returns the full length. With `clear` and a buffer, the record is emptied
// once it has been copied.
DELVO_EXPORT int trevik_shown_messages(char* buffer, int size, int clear) {
  engine_entry_lock lock;
  try {
    std::string text;
    for (const shown_message& m : shown_messages()) {
      if (!m.label.empty()) text += m.label + " ";
      text += m.text;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      text += "\n";
    }
    int length = export_text(text, buffer, size);
    if (clear && buffer) clear_shown_messages();
    return length;
  } catch (...) {
    return 0;
  }
}

// The highest level of the messages shown since the last clear (0 none), so
// that a host can tell a refusal from a notice without parsing the texts.
DELVO_EXPORT int trevik_shown_messages_level() {
  engine_entry_lock lock;
  int level = 0;
  for (const shown_message& m : shown_messages()) level = std::max(level, m.level);
  return level;
}
