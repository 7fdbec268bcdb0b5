#pragma once
// The library's word that a save failed: a designer's save (a screen, the
// project file, a package) that could not be written says so in a message
// box and keeps the old file; the host fails the action that made it.
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/responder/responder.h"

// Whether one of the events from `from` on is such a box.
bool save_failed(const std::vector<plat_ui_event>& log, size_t from);

// Whether one of the message boxes from `from` on begins with one of
// `starts` (the library's boxes are told apart by how their text begins).
bool box_begins(const std::vector<plat_ui_event>& log, size_t from, std::initializer_list<std::u16string_view> starts);
