/*
 * Searches the logged events from an index on for message boxes with a known opening text, which
 * is how a failed save is recognised.
 */
#include "host/save_failures.h"

#include <string_view>

bool box_begins(const std::vector<plat_ui_event>& log, size_t from, std::initializer_list<std::u16string_view> starts) {
  for (size_t i = from; i < log.size(); ++i) {
    if (log[i].kind != PLAT_UI_MESSAGE_BOX) continue;
    // A text shorter than `start` does not match; an empty `start` would match every box.
    for (std::u16string_view start : starts)
      if (log[i].text.compare(0, start.size(), start) == 0) return true;
  }
  return false;
}

bool save_failed(const std::vector<plat_ui_event>& log, size_t from) {
  // How the library's boxes of a failed save begin.
  return box_begins(log, from, {u"Failed to save file.", u"Unable to save project.", u"Failed to write package.",
                                u"Unable to save grid list"});
}
